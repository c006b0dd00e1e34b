# Sourced by make_sounds: renders the scores in scores/ through the General
# MIDI soundfont and writes loudness-matched 44.1 kHz stereo Ogg files.
# Needs $work, $out, $here, SOX and loudness.sh sourced first.

SOUNDFONT=/usr/share/sounds/sf2/FluidR3_GM.sf2
MUSIC_LUFS=-16
MUSIC_QUALITY=5

# render_score NAME: scores/NAME.score -> $out/music/NAME.ogg
render_score() {
  local name=$1 seconds tail mode
  read -r seconds tail mode < <("$work/kage_score" "$here/scores/$name.score" "$work/$name.mid")
  # fluidsynth's own reverb and chorus run; it is deterministic for a given file.
  fluidsynth -ni -q -r 44100 -g 0.5 -o synth.cpu-cores=1 -T wav -O float \
    -F "$work/$name.raw.wav" "$SOUNDFONT" "$work/$name.mid" </dev/null >/dev/null
  local samples
  samples=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 44100 + 0.5 }')
  if [ "$mode" = loop ]; then
    # Everything that rings past the loop point is laid back over its start.
    "${SOX[@]}" "$work/$name.raw.wav" "$work/$name.head.wav" trim 0 "${samples}s" pad 0 "${samples}s"
    "${SOX[@]}" "$work/$name.raw.wav" "$work/$name.tail.wav" trim "${samples}s"
    "${SOX[@]}" -m -v 1 "$work/$name.head.wav" -v 1 "$work/$name.tail.wav" "$work/$name.mix.wav" \
      trim 0 "${samples}s"
  else
    # A stinger rings out; the last of its reverb is faded away.
    "${SOX[@]}" "$work/$name.raw.wav" "$work/$name.trim.wav" reverse silence 1 0.01 -70d reverse
    "${SOX[@]}" "$work/$name.trim.wav" "$work/$name.mix.wav" fade t 0 -0 0.4
  fi
  if [ "$mode" = loop ]; then
    level_loop "$work/$name.mix.wav" "$MUSIC_LUFS" "$samples" "$work/$name.final.wav"
  else
    level_once "$work/$name.mix.wav" "$MUSIC_LUFS" "$work/$name.final.wav"
  fi
  "${SOX[@]}" "$work/$name.final.wav" -C "$MUSIC_QUALITY" "$out/music/$name.ogg"
}
