#pragma once
// Reading a sound file for the mixer: a WAV file of any format SDL reads (PCM of 8 to 32
// bits, float, any rate, any number of channels), converted to mono float samples at the
// mixer's rate.

#include <string>
#include <vector>

#include "platform/result.h"

namespace fps::render {

// The error names the file: "no file <path>", or "<path>: <what SDL found>".
Result<std::vector<float>> load_sound_file(const std::string& path);

}  // namespace fps::render
