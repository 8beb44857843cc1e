# The checker's counting as an awk script, the yardstick for featchk's speed: for every record
# the quote marks and the commas after the second quote mark, a fault block for each wrong
# count, and the two totals. (It leaves out the record length limit and the end-of-data byte.)
BEGIN {
    RS = "\r\n"; FS = "\""; ORS = "\r\n"
    print ""
    print "Quorvex  feature data error test in data file    VANTREL.DOC"
    print ""
    print ""
}
{
    quotes = NF > 0 ? NF - 1 : 0
    commas = 0
    if (quotes >= 2) {
        rest = substr($0, length($1) + length($2) + 3)
        commas = gsub(/,/, ",", rest)
    }
    if (quotes != 2) block(quotes > 2 ? "    (too many quote marks   " : "    (too few quote marks   ", quotes)
    if (commas != 4) block(commas > 4 ? "    (too many commas   " : "    (too few commas   ", commas)
}
END {
    print " total number of errors:   " errors
    print "  features tested:         " NR
}
function block(reason, count) {
    errors++
    print "[" NR "] " $0
    print reason count ")"
    print ""
}
