# The time of a product search by part, from its profile:
#
#     perf record -o P -- build/normal/bench/kvbench product LINE ...
#     perf report -i P --no-children --stdio --sort symbol | awk -f bench/timeshares.awk
#
# Every function's own share goes to one part: the placement walk's pick
# (its shuffles, tests and draws, with the test walks of the attribute
# search), the latest and earliest bounds with the greedy assignment,
# the sliding search with its station timings, or the rest.
/^ +[0-9.]+% / {
  share = $1
  sub(/%/, "", share)
  name = $0
  sub(/^ +[0-9.]+% +\[.\] /, "", name)
  if (name ~ /chooseoperation|shuffleready|shufflesteps|placeoperations|randomfraction|fitsstation|findready|stationneeds|precedesfixedon|widersteps/)
    part = "pick"
  else if (name ~ /stationgreedy|distancebounds|startbounds|latestbounds|levelcandidates|fixedreach|attributesearch|releasesuccessors|spreadfixops|spreaddrift|certainfailure|shufflelist/)
    part = "bounds"
  else if (name ~ /slidetofront|Localimprovement|timefits|plainfits|Max_time|largestvariantsum|findreplacement|kindcompatible|variantterms|timefromsums|weightedoptime|listtime|sumsbyterms|stationtime|timedsums|firsttimedvariant|peaksbyvariant|stationpeakcost|stationtimecost|holds|wsassign|reorderstations|attributesallow|checkexchange|variantsums|zoningallows|optime|mplbinfo::owner|mplbinfo::operations|infoof|tavuinfo::station$|shuffle<unsigned short, mplbindi/)
    part = "slide"
  else
    part = "rest"
  sum[part] += share
  total += share
}
END {
  for (part in sum)
    printf "%s %.1f%%\n", part, 100 * sum[part] / total
}
