// The strip budget: what loading a script's frames may cost whatever the frame files claim,
// and the notes that say which limit ended the frame section.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/ImageFile.h"
#include "runtime/ImageList.h"
#include "runtime/Texts.h"

namespace morravix {

// Each frame is checked before its file is read and again, from its header, before it is
// decoded; a frame over the budget ends the frame section with a note, as the 100th frame
// does. `strip` is the strip the frames go into, holding the frames loaded so far.
class StripBudget {
public:
    // Pixels the strip keeps: 100 frames of 1024 x 1024.
    static constexpr std::int64_t kStripPixels = std::int64_t{100} << 20;
    // Pixels all frames together may decode: as many as the strip can keep, so one small
    // picture that claims a huge size, named again and again, is decoded once at most.
    static constexpr std::int64_t kDecodedPixels = kStripPixels;
    // Bytes all frame files together may hold: the strip's pixels at 32 bits, with room for
    // headers and palettes.
    static constexpr std::uint64_t kFileBytes = std::uint64_t{512} << 20;
    // Memory while a frame loads: the strip with the frame in it (and the frame copy), the
    // frame's file, and what decoding it takes.
    static constexpr std::uint64_t kLoadingBytes = std::uint64_t{512} << 20;

    // Whether the strip can keep one frame more at its size (the first frame always fits).
    static bool stripHasRoom(const ImageList& strip);
    // Frames the strip can take at its size: the first one always, more within the limit.
    static std::int32_t stripFrames(const ImageList& strip);
    // Why the strip, without room, ends the frame section.
    static Message stripFullNote(const ImageList& strip);

    // The largest file the next frame may have; past the bytes left, or past what loading
    // can still hold beside the strip it will make.
    std::uint64_t fileRoom(const ImageList& strip) const;
    // Why the next frame's file, larger than fileRoom, is not read.
    Message fileNote(const std::string& line, const ImageList& strip) const;

    // True when the frame, as its header claims it, may be decoded.
    bool allows(const ImageHeader& header, std::uint64_t fileBytes, const ImageList& strip) const;
    // Why the frame is not decoded, when `allows` refused it.
    Message headerNote(const std::string& line, const ImageHeader& header, std::uint64_t fileBytes,
                       const ImageList& strip) const;

    void spendFile(std::uint64_t bytes) { fileBytes_ += bytes; }
    void spendDecoding(const ImageHeader& header);

private:
    std::uint64_t fileBytesLeft() const { return kFileBytes - fileBytes_; }
    std::uint64_t memoryLeft(const ImageList& strip) const;
    // What loading can still hold once the frame is decoded; below 0 when it cannot.
    std::int64_t decodingRoom(const ImageHeader& header, std::uint64_t fileBytes, const ImageList& strip) const;

    std::uint64_t fileBytes_ = 0;
    std::int64_t decodedPixels_ = 0;
};

} // namespace morravix
