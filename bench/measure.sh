# Shared by the conversion benchmarks: times `cat dump > /dev/null` and a converter on the
# same dump in the same run and prints throughput, ratio and the converter's peak memory.
# With the page cache warm, cat only copies memory; where the page cache can be dropped
# (root), the same pair is also timed cold, both reading from the disk.

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); awk -v s="$s" -v e="$e" 'BEGIN { print e - s }'; }
calc() { awk "BEGIN { print $1 }"; }

can_drop_cache() { [ -w /proc/sys/vm/drop_caches ]; }
drop_cache() { sync; echo 3 >/proc/sys/vm/drop_caches; }

# Converter run under /usr/bin/time: sets conv_s and rss_kb.
timed_convert() {
  local out=$1; shift
  /usr/bin/time -v -o "$out" "$@" >/dev/null
  conv_s=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$out")
  rss_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$out")
}

# report DUMP WORKDIR CONVERTER...
report() {
  local dump=$1 work=$2; shift 2
  local bytes cat_s
  bytes=$(stat -c %s "$dump")
  printf 'dump             %d MB\n' $((bytes >> 20))
  cat "$dump" >/dev/null
  cat_s=$(seconds cat "$dump")
  timed_convert "$work/time.txt" "$@"
  printf 'warm cache\n'
  printf '  cat            %.2f s  %.0f MB/s\n' "$cat_s" "$(calc "$bytes / 1048576 / $cat_s")"
  printf '  convert        %.2f s  %.0f MB/s\n' "$conv_s" "$(calc "$bytes / 1048576 / $conv_s")"
  printf '  ratio          %.3f  (target >= 0.4)\n' "$(calc "$cat_s / $conv_s")"
  if can_drop_cache; then
    drop_cache
    cat_s=$(seconds cat "$dump")
    drop_cache
    timed_convert "$work/time-cold.txt" "$@"
    printf 'cold cache (read from disk)\n'
    printf '  cat            %.2f s  %.0f MB/s\n' "$cat_s" "$(calc "$bytes / 1048576 / $cat_s")"
    printf '  convert        %.2f s  %.0f MB/s\n' "$conv_s" "$(calc "$bytes / 1048576 / $conv_s")"
    printf '  ratio          %.3f  (target >= 0.4)\n' "$(calc "$cat_s / $conv_s")"
  fi
  printf 'peak RSS         %d MB  (target <= 64)\n' $((rss_kb >> 10))
}
