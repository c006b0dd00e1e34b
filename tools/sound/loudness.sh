# Sourced by make_sounds: loudness measured by ffmpeg's EBU R128 meter.

# integrated_lufs FILE -> prints the integrated loudness in LUFS
integrated_lufs() {
  ffmpeg -hide_banner -nostats -i "$1" -af ebur128=peak=true -f null - 2>&1 |
    awk '/Integrated loudness:/ { section = 1 } section && /I:/ { print $2; exit }'
}

# true_peak_db FILE -> prints the true peak in dBTP
true_peak_db() {
  ffmpeg -hide_banner -nostats -i "$1" -af ebur128=peak=true -f null - 2>&1 |
    awk '/True peak:/ { section = 1 } section && /Peak:/ { print $2; exit }'
}

# gain_to_lufs FILE TARGET -> prints the gain in dB that brings FILE to TARGET
gain_to_lufs() {
  local measured
  measured=$(integrated_lufs "$1")
  awk -v m="$measured" -v t="$2" 'BEGIN { printf "%.2f", t - m }'
}

# limit IN GAIN_DB OUT: applies the gain, holds peaks under -1.5 dBFS, 16-bit out.
# The look-ahead is compensated, so the output lines up with the input sample for sample.
limit() {
  ffmpeg -hide_banner -loglevel error -y -i "$1" -af \
    "volume=${2}dB,alimiter=limit=0.84:level=false:attack=5:release=80:latency=true" \
    -c:a pcm_s16le -fflags +bitexact -flags:a +bitexact "$3"
}

# level_once IN TARGET_LUFS OUT: gain and limiter, with the gain corrected once
# for what the limiter took off, so loud drums still land on the target.
level_once() {
  local gain measured
  gain=$(gain_to_lufs "$1" "$2")
  limit "$1" "$gain" "$3"
  measured=$(integrated_lufs "$3")
  gain=$(awk -v g="$gain" -v m="$measured" -v t="$2" 'BEGIN { printf "%.2f", g + t - m }')
  limit "$1" "$gain" "$3"
}

# level_loop IN TARGET_LUFS SAMPLES OUT: as level_once for a loop of SAMPLES.
# Two copies are levelled end to end and the second is kept, so the
# limiter's state runs on across the seam just as when the game loops it.
level_loop() {
  local twice="$4.twice.wav" levelled="$4.levelled.wav"
  "${SOX[@]}" "$1" "$1" "$twice"
  level_once "$twice" "$2" "$levelled"
  "${SOX[@]}" "$levelled" "$4" trim "${3}s" "${3}s"
  rm -f "$twice" "$levelled"
}
