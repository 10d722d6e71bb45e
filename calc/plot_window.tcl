# @file plot_window.tcl
# @brief The widget side of a plot window: toplevel, canvas, status line,
#        bindings, and Plotchart's drawing calls. The C++ side owns the samples
#        and decides what is visible; every variable reaches these procedures
#        as an argument, never as script text.
namespace eval ::calcplot {
    variable colour
    array set colour {
        outer #121212 inner #1C1C1C text #F0F0F0 axis #9A9A9A grid #343434
        curve #22C55E band #D1BE5A note #C8C8C8
    }
    variable plot      ;# plot command of each window, when a curve is drawn
    variable band      ;# start of the rubber band being dragged
    variable drawnsize ;# canvas size the window was last drawn at
    variable pending   ;# redraw waiting for the end of a resize

    foreach {component property value} [list \
            background outercolor $colour(outer) background innercolor $colour(inner) \
            title textcolor $colour(text) title background $colour(outer) \
            title font TkHeadingFont text textcolor $colour(text) \
            leftaxis color $colour(axis) leftaxis textcolor $colour(text) \
            bottomaxis color $colour(axis) bottomaxis textcolor $colour(text) \
            margin top 40 margin right 30] {
        ::Plotchart::plotconfig xyplot $component $property $value
    }
}

proc ::calcplot::open_window {top cmd wintitle} {
    variable colour
    toplevel $top -background $colour(outer)
    wm title $top $wintitle
    place_beside_calculator $top
    canvas $top.c -width 640 -height 440 -background $colour(inner) \
        -highlightthickness 0 -borderwidth 0 -cursor crosshair -xscrollcommand {} -yscrollcommand {}
    frame $top.bar -background $colour(outer)
    label $top.bar.pos -text "" -anchor w -background $colour(outer) \
        -foreground $colour(text) -font TkFixedFont
    button $top.bar.reset -text "Reset view" -command [list $cmd reset] \
        -background #2C2C2C -foreground $colour(text) -activebackground #3A3A3A \
        -activeforeground $colour(text) -highlightthickness 0 -relief flat
    pack $top.bar -side bottom -fill x
    pack $top.bar.reset -side right -padx 6 -pady 4
    pack $top.bar.pos -side left -padx 8 -fill x -expand 1
    pack $top.c -side top -fill both -expand 1

    bind $top.c <Motion> [list ::calcplot::pointer $top %x %y]
    bind $top.c <Leave> [list $top.bar.pos configure -text ""]
    bind $top.c <ButtonPress-1> [list ::calcplot::band_start $top %x %y]
    bind $top.c <B1-Motion> [list ::calcplot::band_move $top %x %y]
    bind $top.c <ButtonRelease-1> [list ::calcplot::band_end $top $cmd %x %y]
    bind $top.c <Double-Button-1> [list $cmd reset]
    bind $top.c <Configure> [list ::calcplot::resized $top $cmd %w %h]
    bind $top.c <Destroy> [list ::calcplot::forget $top $cmd]
    bind $top <Escape> [list $cmd reset]
    focus $top
}

# Opens a plot to the right of the calculator rather than over it, each further
# plot a little lower and to the right, kept on the screen.
proc ::calcplot::place_beside_calculator {top} {
    set n [llength [lsearch -all -glob [winfo children .] .graph*]]
    set step [expr {24 * (($n - 1) % 8)}]
    set x [expr {[winfo rootx .] + [winfo width .] + 12 + $step}]
    set y [expr {[winfo rooty .] + $step}]
    set x [expr {max(0, min($x, [winfo screenwidth .] - 660))}]
    set y [expr {max(0, min($y, [winfo screenheight .] - 520))}]
    wm geometry $top +$x+$y
}

# Size Plotchart lays the plot out for: the real one once mapped, else the requested one.
proc ::calcplot::size {c} {
    set w [winfo width $c]
    set h [winfo height $c]
    if {$w < 10} {set w [$c cget -width]}
    if {$h < 10} {set h [$c cget -height]}
    return [list $w $h]
}

# Axes, title, labels and grid for a view; returns the plotted area in pixels.
proc ::calcplot::draw_axes {top title xaxis yaxis} {
    variable colour
    variable plot
    variable drawnsize
    set c $top.c
    ::Plotchart::clearcanvas $c
    set p [::Plotchart::createXYPlot $c $xaxis $yaxis]
    set plot($top) $p
    set drawnsize($top) [size $c]
    $p title $title
    $p xtext x
    $p ytext y
    $p xticklines $colour(grid) lines
    $p yticklines $colour(grid) lines
    $p dataconfig curve -colour $colour(curve) -width 2
    return [$p plotarea]
}

# The curve, in one call; empty entries in the lists are the breaks between
# segments. Plotchart fails on empty lists, and a zoom may show none of the curve.
proc ::calcplot::draw_curve {top xs ys} {
    variable plot
    if {[llength $xs]} {
        $plot($top) plotlist curve $xs $ys
    }
    # The grid goes under the curve.
    $top.c lower xtickline
    $top.c lower ytickline
}

proc ::calcplot::note {top title text} {
    variable colour
    variable plot
    variable drawnsize
    set c $top.c
    ::Plotchart::clearcanvas $c
    unset -nocomplain plot($top)
    lassign [size $c] w h
    set drawnsize($top) [list $w $h]
    $c configure -background $colour(outer)
    $top.bar.reset configure -state disabled
    $c create text [expr {$w / 2}] 12 -anchor n -text $title -fill $colour(text) \
        -font TkHeadingFont -tags title
    $c create text [expr {$w / 2}] [expr {$h / 2}] -text $text -fill $colour(note) \
        -width [expr {$w - 40}] -justify center -tags note
}

# Data coordinates of a canvas point inside the plotted area, or nothing.
proc ::calcplot::to_data {top x y} {
    variable plot
    if {![info exists plot($top)]} {return {}}
    set p $plot($top)
    lassign [$p plotarea] x0 y0 x1 y1
    if {$x < $x0 || $x > $x1 || $y < $y0 || $y > $y1} {return {}}
    return [::Plotchart::pixelToCoords [$p canvas] $x $y]
}

proc ::calcplot::pointer {top x y} {
    set xy [to_data $top $x $y]
    if {$xy eq {}} {
        $top.bar.pos configure -text ""
    } else {
        $top.bar.pos configure -text [format "x = %-12.6g y = %.6g" {*}$xy]
    }
}

proc ::calcplot::band_start {top x y} {
    variable band
    variable colour
    $top.c delete band
    if {[to_data $top $x $y] eq {}} return
    set band($top) [list $x $y]
    $top.c create rectangle $x $y $x $y -outline $colour(band) -dash {4 2} -tags band
}

proc ::calcplot::band_move {top x y} {
    variable band
    pointer $top $x $y
    if {![info exists band($top)]} return
    $top.c coords band {*}$band($top) $x $y
}

proc ::calcplot::band_end {top cmd x y} {
    variable band
    variable plot
    if {![info exists band($top)]} return
    lassign $band($top) x0 y0
    unset band($top)
    $top.c delete band
    # A click or a tiny wobble is not a zoom.
    if {abs($x - $x0) < 5 || abs($y - $y0) < 5} return
    set w [$plot($top) canvas]
    lassign [::Plotchart::pixelToCoords $w $x0 $y0] ax ay
    lassign [::Plotchart::pixelToCoords $w $x $y] bx by
    $cmd zoom $ax $bx $ay $by
}

proc ::calcplot::resized {top cmd w h} {
    variable drawnsize
    variable pending
    if {![info exists drawnsize($top)] || $drawnsize($top) eq [list $w $h]} return
    after cancel [lindex [array get pending $top] 1]
    set pending($top) [after idle [list $cmd redraw]]
}

proc ::calcplot::forget {top cmd} {
    variable plot
    variable band
    variable drawnsize
    variable pending
    if {[info exists pending($top)]} {after cancel $pending($top)}
    if {[info exists plot($top)]} {
        set p $plot($top)
        set w [$p canvas]
        interp alias {} $p {}
        interp alias {} $w {}
    }
    # Drops Plotchart's records of the canvas; only its final "delete all" fails.
    catch {::Plotchart::clearcanvas $top.c}
    foreach arr {plot band drawnsize pending} {unset -nocomplain ${arr}($top)}
    rename $cmd {}
}
