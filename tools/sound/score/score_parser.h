#pragma once

#include <string>

#include "score.h"

namespace kage::score {

// Reads a score written as text. Lines:
//   # ...                     a comment, from a "#" that starts a word
//   tempo BPM                 quarter notes per minute
//   length BEATS              the piece's length; a looped piece repeats after it
//   loop yes|no
//   tail SECONDS              rendered past the end (release, reverb)
//   track NAME program=P [ch=C vol=V pan=P rev=R cho=C human=T seed=S]
//   pattern NAME              the lines that follow, up to the next keyword, are its tokens
//   play TRACK ITEM...        appends patterns to the track; ITEM is NAME or NAME*COUNT
// Pattern tokens:
//   d4:1  f#3+a3:1/2  38:1    a note, a chord, or a drum key, for a duration in beats
//   d4:1!110                  the same with its own velocity
//   r:2                       a rest
//   v=N  l=F  t=N             velocity, gate (fraction of the duration sounding), transpose
//   x=N  x=A>B:D              expression, set now or ramped over D beats (time does not move)
//   b=N  b=A>B:D              pitch bend in cents (+-200), set or ramped
// Throws std::runtime_error naming the line on any mistake.
Score ParseScore(const std::string& text);

}  // namespace kage::score
