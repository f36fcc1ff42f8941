#!/usr/bin/awk -f
# CTest's report made to fit a terminal 80 columns wide: each finished test on one line, its
# status and time first and its name cut to fit, while a failing test keeps its whole name and
# everything CTest prints after it (the test's own output, the list of failures, the summary).
# The "Start" lines are dropped: each test's result line says the same.
BEGIN { width = 80 }

/^ *Start +[0-9]+: / { next }

# "  1/388 Test   #2: suite.Name ........   Passed    0.04 sec"
/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / {
    count = $1
    line = $0
    sub(/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: /, "", line)
    name = line
    sub(/ .*/, "", name)
    rest = substr(line, length(name) + 1)
    sub(/^ \.*/, "", rest)
    seconds = rest
    sub(/ sec.*/, "", seconds)
    sub(/.* /, "", seconds)
    status = rest
    sub(/ +[0-9.]+ sec.*/, "", status)
    gsub(/^[ *]+/, "", status)
    if (status == "Passed") {
        lead = sprintf("%7s ok  %6.2fs ", count, seconds)
        room = width - length(lead)
        if (length(name) > room) name = substr(name, 1, room - 1) "…"
        print lead name
    } else {
        printf "%7s %s %6.2fs %s\n", count, toupper(status), seconds, name
    }
    fflush()
    next
}

{ print; fflush() }
