// A small JSON writer for the tools' machine-readable output: one compact line, commas and
// nesting kept by the writer. Strings are escaped to ASCII; bytes that are not UTF-8 come
// out as U+FFFD, so the output is valid JSON whatever the input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morravix {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the next member of the current object.
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(std::int64_t number);
    JsonWriter& value(std::int32_t number) { return value(static_cast<std::int64_t>(number)); }
    JsonWriter& value(bool flag);
    JsonWriter& null();

    // The text written so far.
    const std::string& text() const { return out_; }

private:
    void beforeValue();
    JsonWriter& open(char bracket);
    JsonWriter& close(char bracket);

    struct Level {
        bool isObject;
        bool hasMember;
    };

    std::string out_;
    std::vector<Level> levels_; // the open objects and arrays, innermost last
    bool afterKey_ = false;
};

// `text` as a JSON string literal, quotes included.
std::string jsonString(std::string_view text);

} // namespace morravix
