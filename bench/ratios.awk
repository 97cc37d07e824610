# Prints one table row per figure: the editor's median beside its floor's
# median, their ratio and the goal it is held against. Given the results of
# several runs of one program, a figure is the median of its runs' medians.
#   awk -v where=offscreen -f ratios.awk RESULTS.csv...   (Google Benchmark CSV)
#   awk -v where=xvfb -f ratios.awk startup.txt         (bench/startup.sh)
#   awk -v where=Wine -f ratios.awk startup_windows.txt (bench/startup_windows.sh)
BEGIN {
  FS = ","
  goal["SelectPattern/paint:1"] = 1.2
  goal["InsertRow/paint:1"] = 1.2
  goal["MoveTrackbar/paint:1"] = 1.2
  goal["OpenDialog"] = 1.1
  goal["LoadFile"] = 1.2
  goal["WritePatternFile"] = 1.2
  goal["startup"] = 1.1
  goal["startup of velmark.exe"] = 1.1
  goal["peak RSS"] = 1.1
  goal["CpftoolDump"] = 3
  goal["CpftoolBuild"] = 3
  floor_of["ReadPatternFile"] = "RawRead"
  # The save is durable: the file flushed, renamed, and the folder flushed
  # so that the rename is on the disk too. Its floor does the same; the
  # write without the folder's flush stands beside it for information.
  floor_of["WritePatternFile"] = "RawWriteFolderSynced"
  floor_label["WritePatternFile"] = "raw POSIX, folder flushed"
  floor_of["CpftoolDump"] = "CpftoolDumpFloor"
  floor_of["CpftoolBuild"] = "CpftoolBuildFloor"
  floor_label["CpftoolDump"] = "to_chars into one buffer"
  floor_label["CpftoolBuild"] = "SAX into the image"
}
function row(figure, mine, floor, unit, floor_name) {
  printf "| %s | %s | %.4g %s | %.4g %s (%s) | %.2f | %s |\n", figure, where, mine, unit, floor,
    unit, floor_name, mine / floor, (figure in goal) ? goal[figure] : "-"
}
# Google Benchmark CSV: "name_median",iterations,real_time,cpu_time,time_unit,...
/_median"?,/ {
  name = $1
  gsub(/"/, "", name)
  sub(/_median$/, "", name)
  sub(/^BM_/, "", name)
  if (!(name in runs))
    order[++n] = name
  runs[name]++
  run_time[name, runs[name]] = $3 + 0
  unit[name] = $5
}
# The median of the runs' medians of `name`.
function median_of_runs(name,    k, i, j, v, swap) {
  k = runs[name]
  for (i = 1; i <= k; i++)
    v[i] = run_time[name, i]
  for (i = 2; i <= k; i++) {
    for (j = i; j > 1 && v[j - 1] > v[j]; j--) {
      swap = v[j]; v[j] = v[j - 1]; v[j - 1] = swap
    }
  }
  return k % 2 ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
}
# bench/startup.sh: "startup_ms NAME VALUE" and "peak_rss_mib NAME VALUE"
/^startup_ms / { split($0, f, " "); start[f[2]] = f[3] }
/^peak_rss_mib / { split($0, f, " "); rss[f[2]] = f[3] }
/^wine_startup_ms / { split($0, f, " "); wine_start[f[2]] = f[3] }
END {
  for (i = 1; i <= n; i++)
    time[order[i]] = median_of_runs(order[i])
  # Repetitions run interleaved, so the rows come in no set order: the
  # figures go by name.
  for (i = 2; i <= n; i++) {
    for (j = i; j > 1 && order[j - 1] > order[j]; j--) {
      swap = order[j]; order[j] = order[j - 1]; order[j - 1] = swap
    }
  }
  for (i = 1; i <= n; i++) {
    name = order[i]
    if (name ~ /_Layer/) {
      floor = name
      sub(/_Layer/, "_Direct", floor)
      figure = name
      sub(/_Layer/, "", figure)
      if (floor in time)
        row(figure, time[name], time[floor], unit[name], "direct Qt")
    } else if (name in floor_of && floor_of[name] in time) {
      row(name, time[name], time[floor_of[name]], unit[name],
        (name in floor_label) ? floor_label[name] : "raw POSIX")
      if (name == "WritePatternFile" && "RawWrite" in time)
        row("WritePatternFile, beside no folder flush", time[name], time["RawWrite"], unit[name],
          "raw POSIX")
    }
  }
  if ("velmark" in start) {
    row("startup", start["velmark"], start["direct"], "ms", "direct Qt")
    row("startup, beside an empty dialog", start["velmark"], start["empty"], "ms", "empty Qt dialog")
    row("peak RSS", rss["velmark"], rss["direct"], "MiB", "direct Qt")
    row("peak RSS, beside an empty dialog", rss["velmark"], rss["empty"], "MiB", "empty Qt dialog")
  }
  if ("velmark" in wine_start)
    row("startup of velmark.exe", wine_start["velmark"], wine_start["direct"], "ms", "direct Win32")
}
