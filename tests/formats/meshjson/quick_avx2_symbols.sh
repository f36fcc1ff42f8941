#!/bin/sh
# quick_avx2_symbols.sh NM OBJECT: the quick reader's walk built for AVX2 defines no code but its
# own (meshjson::quick_avx2) and simdjson's build for AVX2 (simdjson::haswell). Any other code it
# defined (a template, an inline function) other units define too, and the linker keeps one copy of
# it for all: were it this unit's, a processor without AVX2 would run AVX2 code. Exit status 1
# names each such symbol.
nm_tool="$1"
object="$2"
symbols=$("$nm_tool" --defined-only --extern-only "$object") || exit 2
foreign=$(printf '%s\n' "$symbols" | awk '$2 ~ /^[TWi]$/ && $3 !~ /^_ZNK?(8meshjson10quick_avx2|8simdjson7haswell)/ { print $3 }')
if [ -n "$foreign" ]; then
    echo "the AVX2 build of the walk defines code that other units may define too:"
    printf '%s\n' "$foreign" | c++filt
    exit 1
fi
count=$(printf '%s\n' "$symbols" | awk '$2 ~ /^[TWi]$/' | wc -l)
echo "the AVX2 build of the walk defines $count functions, all its own or simdjson's for AVX2"
