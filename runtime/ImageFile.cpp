// Reading frame files and writing PNG files: thin wrappers around the decoders.
#include "runtime/ImageFile.h"

#include <cstdio>
#include <memory>

#include "runtime/Errors.h"
#include "runtime/Paths.h"
#include "runtime/Texts.h"

namespace morravix {

namespace {

// The largest bitmap the decoders accept, with room for headers, palette and slack. A
// larger file cannot be a frame, and it is refused before it is read.
constexpr long kMaxImageFileSize = static_cast<long>(Bitmap::kMaxPixels * 4 + (1 << 20));

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

FileHandle openFile(const std::string& path, const char* mode) {
    return FileHandle(std::fopen(path.c_str(), mode), &std::fclose);
}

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
    // Linux would open a folder for reading; it is no frame file there either.
    if (!fileExists(path)) throw Error(cannotOpen);
    const FileHandle file = openFile(path, "rb");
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
    const Message cannotWrite(&Texts::cannotWrite, {pathForDisplay(path)});
    FileHandle file = openFile(path, "wb");
    if (!file) throw Error(cannotWrite);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    if (std::fclose(file.release()) != 0 || !written) throw Error(cannotWrite);
}

} // namespace morravix
