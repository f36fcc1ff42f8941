# Makes the table of display widths from Unicode's data, as Debian's unicode-data installs it:
# width 2 for the East Asian Wide and Fullwidth code points (EastAsianWidth.txt), width 0 for
# nonspacing and enclosing marks and format characters (UnicodeData.txt: Mn, Me, Cf) and for the
# Hangul vowels and final consonants that join a syllable (U+1160 to U+11FF, U+D7B0 to U+D7FF).
# A mark that is also wide (the ideographic tone marks) takes no width. As terminals show them,
# the soft hyphen U+00AD and the format characters that stand before the number they mark
# (PropList.txt: Prepended_Concatenation_Mark) take one cell. Everything else is width 1 and not
# in the table.
# Usage: awk -f width_table.awk EastAsianWidth.txt UnicodeData.txt PropList.txt > width_ranges.inc
# Output: the first line of each data file as a comment, then one C++ initialiser
# "{first, last, width}," a run of code points of one width, in order.
BEGIN { FS = ";" }
FNR == 1 { file++; source[file] = $0 }
file == 1 && /^[0-9A-F]/ {
    split($1, range, /\.\./)
    value = $2; sub(/[ \t#].*/, "", value)
    if (value != "W" && value != "F") next
    first = Hex(range[1]); last = (2 in range) ? Hex(range[2]) : first
    for (code = first; code <= last; code++) width[code] = 2
}
file == 2 && ($3 == "Mn" || $3 == "Me" || $3 == "Cf") {
    code = Hex($1)
    if (code != 173) width[code] = 0
}
file == 3 && $2 ~ /^ *Prepended_Concatenation_Mark/ {
    codes = $1; gsub(/ /, "", codes)
    split(codes, range, /\.\./)
    first = Hex(range[1]); last = (2 in range) ? Hex(range[2]) : first
    for (code = first; code <= last; code++) delete width[code]
}
END {
    for (code = 4448; code <= 4607; code++) width[code] = 0
    for (code = 55216; code <= 55295; code++) width[code] = 0
    printf "// Made by base/text/width_table.awk from UnicodeData.txt, PropList.txt and\n// %s\n", source[1]
    open = 0
    for (code = 0; code <= 1114111; code++) {
        here = (code in width) ? width[code] : 1
        if (open && here == runWidth) continue
        if (open) printf "{0x%X, 0x%X, %d},\n", runFirst, code - 1, runWidth
        open = here != 1; runFirst = code; runWidth = here
    }
    if (open) printf "{0x%X, 0x10FFFF, %d},\n", runFirst, runWidth
}
# mawk has no strtonum: hexadecimal by hand.
function Hex(text,    i, value) {
    value = 0
    for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789ABCDEF", toupper(substr(text, i, 1))) - 1
    return value
}
