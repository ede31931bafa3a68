/*
 * Turns a WAV file into mono float samples at kSampleRate: SDL decodes the file, then converts the
 * bytes in place in a work buffer.
 */
#include "render/sound_file.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include <SDL2/SDL.h>

#include "render/sound_mixer.h"

namespace fps::render {

Result<std::vector<float>> load_sound_file(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return Error{"no file " + path};
  SDL_AudioSpec format{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(path.c_str(), &format, &buffer, &length) == nullptr) {
    return Error{path + ": " + SDL_GetError()};
  }
  SDL_AudioCVT convert{};
  if (SDL_BuildAudioCVT(&convert, format.format, format.channels, format.freq, AUDIO_F32SYS, 1, kSampleRate) < 0) {
    SDL_FreeWAV(buffer);
    return Error{path + ": cannot convert: " + SDL_GetError()};
  }
  // The conversion writes over its own input and may grow it, so the buffer gets the largest size
  // SDL needs: 8-bit samples alone take four times the room as floats.
  std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(convert.len_mult));
  if (length > 0) std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  convert.buf = work.data();
  convert.len = static_cast<int>(length);
  if (convert.needed != 0 && SDL_ConvertAudio(&convert) != 0)
    return Error{path + ": cannot convert: " + SDL_GetError()};
  // SDL_ConvertAudio sets len_cvt; a file already in the target format skips that call, so its
  // length still stands in len.
  const int bytes = convert.needed != 0 ? convert.len_cvt : convert.len;
  std::vector<float> samples(static_cast<std::size_t>(bytes) / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
  return samples;
}

}  // namespace fps::render
