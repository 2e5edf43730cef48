/*
 * Builds JSON text by appending to one string. jsonString turns raw bytes into a quoted ASCII
 * literal, and JsonWriter sets such literals, numbers and brackets one after another. Values and
 * opening brackets first pass through beforeValue, which settles the comma from the innermost open
 * level and the pending key. Callers must close what they open and, inside an object, give a key
 * before each value; asserts check this, so a build with NDEBUG does not.
 */
#include "tools/check/Json.h"

#include <cassert>
#include <cstdio>

#include "runtime/Utf8.h"

namespace morravix {

namespace {

void appendEscape(std::string& out, unsigned unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
    out += buffer;
}

// Above U+FFFF JSON needs a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
// give d83d and lower ten bits 0x200 give de00.
void appendCodePoint(std::string& out, std::uint32_t code) {
    if (code < 0x10000) {
        appendEscape(out, code);
    } else {
        code -= 0x10000;
        appendEscape(out, 0xD800 + (code >> 10));
        appendEscape(out, 0xDC00 + (code & 0x3FF));
    }
}

} // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
            ++i;
        } else if (byte == '\n') {
            out += "\\n", ++i;
        } else if (byte == '\t') {
            out += "\\t", ++i;
        } else if (byte == '\r') {
            out += "\\r", ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            appendEscape(out, byte), ++i;
        } else if (byte < 0x80) {
            out += static_cast<char>(byte), ++i;
        } else {
            std::size_t length = 0;
            const std::uint32_t code = decodeUtf8(text, i, length);
            // A length of 0 marks bytes that do not decode. Skipping just one keeps the loop
            // moving and lets the next byte start a new character.
            if (length == 0) {
                appendEscape(out, 0xFFFD);
                ++i;
            } else {
                appendCodePoint(out, code);
                i += length;
            }
        }
    }
    out += '"';
    return out;
}

// After a key the comma is already written, so only the flag is cleared. In [1,2] the first value
// finds hasMember false and sets it, and the second writes the comma.
void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // A value inside an object needs its key first.
    assert(levels_.empty() || !levels_.back().isObject);
    if (!levels_.empty()) {
        if (levels_.back().hasMember) out_ += ',';
        levels_.back().hasMember = true;
    }
}

JsonWriter& JsonWriter::open(char bracket) {
    // Must come before the push, so that the comma belongs to the enclosing level and not to the
    // new one.
    beforeValue();
    out_ += bracket;
    levels_.push_back(Level{bracket == '{', false});
    return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
    assert(!levels_.empty() && levels_.back().isObject == (bracket == '}') && !afterKey_);
    levels_.pop_back();
    out_ += bracket;
    return *this;
}

JsonWriter& JsonWriter::beginObject() { return open('{'); }
JsonWriter& JsonWriter::endObject() { return close('}'); }
JsonWriter& JsonWriter::beginArray() { return open('['); }
JsonWriter& JsonWriter::endArray() { return close(']'); }

JsonWriter& JsonWriter::key(std::string_view name) {
    assert(!levels_.empty() && levels_.back().isObject && !afterKey_);
    if (levels_.back().hasMember) out_ += ',';
    levels_.back().hasMember = true;
    out_ += jsonString(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    beforeValue();
    out_ += jsonString(text);
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    beforeValue();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    beforeValue();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    out_ += "null";
    return *this;
}

} // namespace morravix
