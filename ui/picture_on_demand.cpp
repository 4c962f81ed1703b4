// The picture codecs for velmorant-cli: loads their module (and Qt with it)
// on the first picture read or written, so that commands that touch no
// picture start without Qt's libraries. The module lies beside the program
// in the build tree and in the library folder once installed; no other
// place is searched.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <utility>

#include "ui/picture_decoder.h"

namespace ui {
namespace {

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  return FolderOf(std::string(path, static_cast<std::size_t>(length)));
}

const PictureCodecs& LoadCodecs() {
  const std::string folder = ProgramFolder();
  std::string failure = "not found";
  for (const std::string& place : {folder, folder + VELMORANT_PICTURE_MODULE_DIR "/"}) {
    void* module = ::dlopen((place + kPictureModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      failure = ::dlerror();
      continue;
    }
    auto* entry = reinterpret_cast<const PictureCodecs* (*)()>(::dlsym(module, kPictureModuleEntry));
    if (entry != nullptr) return *entry();
    failure = std::string(kPictureModuleEntry) + " missing";
  }
  throw std::runtime_error(std::string("Impossible de charger le module d'images ") + kPictureModuleName + ". " +
                           failure);
}

const PictureCodecs& Codecs() {
  static const PictureCodecs& codecs = LoadCodecs();
  return codecs;
}

}  // namespace

Picture DecodePicture(Bytes bytes, const char* format, const char* bad_message) {
  return Codecs().decode(std::move(bytes), format, bad_message);
}

Bytes EncodeIndexedPng(const IndexedPicture& picture) { return Codecs().encode_indexed_png(picture); }

}  // namespace ui
