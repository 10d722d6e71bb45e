# @file baseline.tcl
# @brief The floor for the start-up benchmark: the calculator's window built
#        in plain Tcl/Tk by wish, with nothing behind the keys. A 600x400
#        fixed-size dark window, a read-only one-line entry and 25 flat
#        buttons in the same grid, colours, paddings and fonts.
#
# Usage: wish8.6 baseline.tcl

set family "DejaVu Sans Mono"
if {"Consolas" in [font families]} {
    set family "Consolas"
}

wm title . "Orlek Calculator Project"
wm geometry . 600x400
wm resizable . 0 0
. configure -background #121212
set display_str ""

entry .display -textvariable display_str -font [list $family 36] -justify left \
    -state readonly -readonlybackground #222222 -fg #FFFFFF -relief flat \
    -highlightthickness 0 -width 1
grid .display -row 0 -column 0 -columnspan 6 -sticky nsew -padx {10 2} -pady 10

# text row column column-span background pressed-background text-colour padx pady
set keys {
    "⌫"   0 6 1 #FF5252 #DC2626 #FFFFFF {2 2}  8
    C     0 7 1 #FF5252 #DC2626 #FFFFFF {2 2}  8
    Graph 0 8 2 #D1BE5A #E0CD69 #333333 {2 10} 8
    7 1 0 2 #2C2C2C #3A3A3A #FFFFFF {10 2} 2
    8 1 2 2 #2C2C2C #3A3A3A #FFFFFF {2 2}  2
    9 1 4 2 #2C2C2C #3A3A3A #FFFFFF {2 2}  2
    + 1 6 2 #3D3D3D #4D4D4D #FFFFFF {20 2} 2
    - 1 8 2 #3D3D3D #4D4D4D #FFFFFF {2 10} 2
    4 2 0 2 #2C2C2C #3A3A3A #FFFFFF {10 2} 2
    5 2 2 2 #2C2C2C #3A3A3A #FFFFFF {2 2}  2
    6 2 4 2 #2C2C2C #3A3A3A #FFFFFF {2 2}  2
    / 2 6 2 #3D3D3D #4D4D4D #FFFFFF {20 2} 2
    * 2 8 2 #3D3D3D #4D4D4D #FFFFFF {2 10} 2
    1 3 0 2 #2C2C2C #3A3A3A #FFFFFF {10 2} 2
    2 3 2 2 #2C2C2C #3A3A3A #FFFFFF {2 2}  2
    3 3 4 2 #2C2C2C #3A3A3A #FFFFFF {2 2}  2
    ^ 3 6 2 #3D3D3D #4D4D4D #FFFFFF {20 2} 2
    "√" 3 8 2 #3D3D3D #4D4D4D #FFFFFF {2 10} 2
    0 4 0 2 #2C2C2C #3A3A3A #FFFFFF {10 2} 2
    . 4 2 1 #3D3D3D #4D4D4D #FFFFFF {2 2}  2
    ( 4 3 1 #3D3D3D #4D4D4D #FFFFFF {2 2}  2
    ) 4 4 1 #3D3D3D #4D4D4D #FFFFFF {2 2}  2
    ! 4 5 1 #3D3D3D #4D4D4D #FFFFFF {2 2}  2
    X 4 6 2 #3D3D3D #4D4D4D #FFFFFF {20 2} 2
    = 4 8 2 #22C55E #16A34A #FFFFFF {2 10} 2
}

set index 0
foreach {text row column span bg active fg padx pady} $keys {
    set path .key[incr index]
    button $path -text $text -font [list $family 18] -background $bg -foreground $fg \
        -activebackground $active -activeforeground $fg -relief flat -borderwidth 0 \
        -highlightthickness 0 -takefocus 0 -command [list set pressed $text]
    grid $path -row $row -column $column -columnspan $span -sticky nsew -padx $padx -pady $pady
}

for {set c 0} {$c < 10} {incr c} {
    grid columnconfigure . $c -weight 1 -uniform rows
}
for {set r 1} {$r <= 4} {incr r} {
    grid rowconfigure . $r -weight 1
}
