// The sound producer: every effect into member "ogg/<file name>", and, when
// previews are wanted, "<name>.wav" beside the contact sheets.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tools/datagen/producers.h"
#include "tools/datagen/sounds/encode.h"
#include "tools/datagen/sounds/synth.h"

void sounds_generate(MemberSet &members, const DatagenOptions &options) {
  namespace fs = std::filesystem;
  if (!options.sheets_dir.empty()) fs::create_directories(options.sheets_dir);

  int serial = 0x4B410000;  // fixed serials: one per sound, in table order
  for (const SoundRecipe &recipe : SOUND_RECIPES) {
    StereoSound sound = recipe.render();
    std::string name = recipe.file_name;
    std::string stem = name.substr(0, name.rfind('.'));
    members.add("ogg/" + name, sound_encode_ogg(sound, serial++, stem));

    if (!options.sheets_dir.empty()) {
      std::vector<uint8_t> wav = sound_encode_wav(sound);
      fs::path path = fs::path(options.sheets_dir) / (stem + ".wav");
      std::ofstream file(path, std::ios::binary);
      file.write(reinterpret_cast<const char *>(wav.data()), static_cast<std::streamsize>(wav.size()));
      if (!file) throw std::runtime_error("cannot write " + path.string());
    }
  }
}
