// Reading frame files and writing PNG files: thin wrappers around the decoders.
#include "runtime/ImageFile.h"

#include <cstdio>
#include <memory>

#include "runtime/Errors.h"
#include "runtime/Paths.h"
#include "runtime/Texts.h"
#include "runtime/native/NativeFiles.h"

namespace morravix {

namespace {

// The largest bitmap the decoders accept, with room for headers, palette and slack. A
// larger file cannot be a frame, and it is refused before it is read.
constexpr long kMaxImageFileSize = static_cast<long>(Bitmap::kMaxPixels * 4 + (1 << 20));

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

} // namespace

Bitmap decodeImage(std::span<const std::uint8_t> bytes) {
    return looksLikePng(bytes) ? decodePng(bytes) : decodeBmp(bytes);
}

void decodeImage(std::span<const std::uint8_t> bytes, Bitmap& into) {
    if (looksLikePng(bytes)) {
        // The old pixels go first: the decoder's own buffers are the larger part.
        into = Bitmap();
        into = decodePng(bytes);
    } else {
        decodeBmp(bytes, into);
    }
}

ImageHeader readImageHeader(std::span<const std::uint8_t> bytes) {
    return looksLikePng(bytes) ? pngHeader(bytes) : bmpHeader(bytes);
}

Bitmap loadImageFile(const std::string& path) {
    std::vector<std::uint8_t> buffer;
    return loadImageFile(path, buffer);
}

Bitmap loadImageFile(const std::string& path, std::vector<std::uint8_t>& buffer) {
    readImageFile(path, buffer);
    return decodeImage(buffer);
}

bool readImageFile(const std::string& path, std::vector<std::uint8_t>& buffer, std::uint64_t maxBytes) {
    const Message cannotOpen(&Texts::cannotOpenFile, {pathForDisplay(path)});
    // Only a regular file: a folder, a pipe or a device is no frame file.
    const FileHandle file(native::openRegularFile(path), &std::fclose);
    if (!file) throw Error(cannotOpen);
    // A size ftell cannot tell (2 GiB and more where long is 32 bits) is too large as well.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) throw Error(cannotOpen);
    const long size = std::ftell(file.get());
    if (size < 0 || size > kMaxImageFileSize) throw Error(&Texts::invalidBitmap);
    if (static_cast<std::uint64_t>(size) > maxBytes) return false;
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) throw Error(cannotOpen);

    buffer.resize(static_cast<std::size_t>(size));
    if (std::fread(buffer.data(), 1, buffer.size(), file.get()) != buffer.size()) throw Error(cannotOpen);
    return true;
}

void savePng(const std::string& path, const Bitmap& bitmap) { saveFile(path, encodePng(bitmap)); }

void saveFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!native::writeNewFile(path, contents)) throw Error(&Texts::cannotWrite, pathForDisplay(path));
}

} // namespace morravix
