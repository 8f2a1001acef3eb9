# The chart of bench/run.sh: each static screen's median CPU share of the game's process
# beside that of a bare window presenting 60 frames a second, from the data file that
# bench/measure.py writes (label, game percent, bare percent).
#   gnuplot -e "datafile='...'; outfile='...'" bench/cpu_share.gp
set terminal pngcairo size 760,400 font "DejaVu Sans,10"
set output outfile
set title "CPU share of one core on a static screen (median)"
set ylabel "% of one core"
set yrange [0:*]
set grid ytics lc rgb "#dddddd"
set style data histogram
set style histogram clustered gap 1
set style fill solid 0.9 border -1
set boxwidth 0.9
set offsets 0.3, 0.3, 0, 0
set key outside bottom center horizontal
set xtics nomirror
set ytics nomirror
set border 3
plot datafile using 2:xtic(1) title "game" lc rgb "#8c72a8", \
     '' using 3 title "bare window, 60 fps" lc rgb "#c4b0d6", \
     '' using ($0 - 1.0/6):2:(sprintf("%.1f", $2)) with labels offset 0,0.7 notitle, \
     '' using ($0 + 1.0/6):3:(sprintf("%.1f", $3)) with labels offset 0,0.7 notitle
