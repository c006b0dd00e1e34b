# Sourced by make_sounds: speaks and shapes the voice lines. Needs $work, $out, SOX and loudness.sh.
# Men are flite's clustergen voices (rms, awb); women are festival's HTS voice
# (slt), which also keeps the widest band (16 kHz). Each speaker gets his own
# pitch and vocal-tract size so no two guards sound alike.
VOICE_QUALITY=4
VOICE_LUFS=-16

# say ENGINE TEXT WAV: raw speech from flite (rms, awb) or festival (hts).
say() {
  case $1 in
    hts) printf '%s\n' "$2" | text2wave -eval "(voice_cmu_us_slt_arctic_hts)" -o "$3" >/dev/null ;;
    *) flite -voice "$1" -t "$2" -o "$3" ;;
  esac
}

# speak NAME ENGINE PITCH_CENTS TRACT TEXT [sox effects...]
# TRACT above 1 is a smaller vocal tract (formants up), below 1 a bigger one;
# the pitch and the length are put back afterwards, so only the timbre moves.
speak() {
  local name=$1 engine=$2 cents=$3 tract=$4 text=$5
  shift 5
  say "$engine" "$text" "$work/say.wav"
  local fix tempo
  fix=$(awk -v p="$cents" -v f="$tract" 'BEGIN { printf "%.0f", p - 1200 * log(f) / log(2) }')
  tempo=$(awk -v f="$tract" 'BEGIN { printf "%.4f", 1 / f }')
  "${SOX[@]}" "$work/say.wav" -r 44100 "$work/voice.wav" \
    silence 1 0.01 0.3% reverse silence 1 0.01 0.3% reverse \
    rate -v 44100 speed "$tract" rate -v 44100 pitch "$fix" tempo -s "$tempo" \
    highpass 80 "$@" norm -1 pad 0.02 0.05
  # Lines long enough to meter are levelled like the music; a grunt is too
  # short for the meter and keeps its peak at -1 dBFS.
  if awk -v d="$(soxi -D "$work/voice.wav")" 'BEGIN { exit !(d >= 0.5) }'; then
    level_once "$work/voice.wav" "$VOICE_LUFS" "$work/voice.level.wav"
    mv "$work/voice.level.wav" "$work/voice.wav"
  fi
  "${SOX[@]}" "$work/voice.wav" -C "$VOICE_QUALITY" "$out/voice/$name.ogg"
}

# Chest and bite for shouts; a touch of grit from a strained throat.
shout=(equalizer 180 1q 2 equalizer 2800 1.2q 6 treble 6 7000 0.5 overdrive 6 25
  compand 0.005,0.12 -60,-60,-24,-8,0,-3 -4)
# Fear: a shaking, breathy voice.
fear=(equalizer 3200 1q 4 treble 3 7000 0.5 tremolo 7 30 compand 0.01,0.2 -60,-60,-24,-10,0,-4 -3)
# Pain: pushed, rough and short of breath.
pain=(overdrive 10 30 equalizer 1200 1q 3 compand 0.005,0.1 -60,-60,-20,-6,0,-3 -3)
# Stone courtyard: short early reflections, little tail.
yard=(pad 0 0.35 reverb 25 50 45 100 8 -4)

speak_lines() {
  # Guards spotting the hero: three different men.
  speak player_alert_0 rms 350 0.94 "Intruder!" tempo 1.08 "${shout[@]}" "${yard[@]}"
  speak player_alert_1 awb 300 0.9 "There he is!" tempo 1.1 "${shout[@]}" "${yard[@]}"
  speak player_alert_2 rms 500 1.04 "Stop right there!" tempo 1.12 "${shout[@]}" "${yard[@]}"

  # Battle shouts.
  speak fight_expression_0 rms 300 0.94 "Hah!" tempo 1.2 "${shout[@]}" "${yard[@]}"
  speak fight_expression_1 awb 200 0.9 "Take this!" tempo 1.15 "${shout[@]}" "${yard[@]}"
  speak fight_expression_2 rms 450 1.02 "Yah!" bend 0,300,0.12 "${shout[@]}" "${yard[@]}"

  # Grunts when struck: a voice knocked out of a body, falling in pitch.
  speak got_hit_0 rms 200 0.92 "Uh!" tempo 1.3 bend 0,-400,0.15 "${pain[@]}"
  speak got_hit_1 awb 100 0.9 "Ough!" tempo 1.25 bend 0,-500,0.2 "${pain[@]}"
  speak got_hit_2 rms 350 1.0 "Hah!" tempo 1.3 bend 0,-300,0.12 "${pain[@]}"

  # Death cries, drawn out and sinking away.
  speak death_0 rms 400 0.92 "Aaah!" tempo 0.6 bend 0.15,-900,0.6 "${pain[@]}" "${yard[@]}"
  speak death_1 awb 300 0.88 "Nooo!" tempo 0.6 bend 0.2,-1000,0.6 "${pain[@]}" "${yard[@]}"
  speak death_2 rms 550 1.0 "Aargh!" tempo 0.65 bend 0.1,-1100,0.5 "${pain[@]}" "${yard[@]}"

  # Prisoners calling out: a man, then a woman.
  speak help_me_0 awb 150 1.0 "Help us!" tempo 1.05 "${fear[@]}" "${yard[@]}"
  speak help_me_1 hts 150 1.0 "Please, help me!" "${fear[@]}" "${yard[@]}"

  # Panicking townsfolk: element 0 is the woman, element 1 the man.
  speak terrified_0 hts 350 1.04 "Eek! Please, don't hurt me!" tempo 1.12 "${fear[@]}" "${yard[@]}"
  speak terrified_1 rms 400 1.05 "Aah! Run! Run for your life!" tempo 1.15 "${fear[@]}" "${yard[@]}"
}
