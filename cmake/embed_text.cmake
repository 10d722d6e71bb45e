# @file embed_text.cmake
# @brief Turns a text file of the tree (a Tcl script, say) into a C++ header
#        holding it as one string constant, so the text is edited as a file of
#        its own and still ships inside the program.
#
# Script mode: cmake -DINPUT=<file> -DOUTPUT=<header> -DSYMBOL=<name> -P embed_text.cmake
# The header is rewritten only when its content changes, so nothing that
# includes it is rebuilt for nothing.
foreach(required INPUT OUTPUT SYMBOL)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "embed_text.cmake needs -D${required}=...")
    endif()
endforeach()

file(READ "${INPUT}" content)
set(delimiter "EMBEDDED_TEXT")
string(FIND "${content}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INPUT} contains the raw-string delimiter )${delimiter}\"")
endif()
get_filename_component(name "${INPUT}" NAME)
get_filename_component(header "${OUTPUT}" NAME)
file(WRITE "${OUTPUT}.new"
"/**
 * @file ${header}
 * @brief ${name}, embedded at build time; generated, do not edit.
 */
#pragma once

/** @brief The whole text of ${name}. */
inline constexpr const char* ${SYMBOL} = R\"${delimiter}(${content})${delimiter}\";
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
