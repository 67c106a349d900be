// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/hex_file_reader.h"

#include <algorithm>
#include <string_view>

#include "common/text_util.h"
#include "loader/files/file_bytes.h"

namespace loader {

namespace {

// Every byte line is exactly six bytes long, so after any byte-order mark, line k starts at offset
// 6 * (k - 1).
constexpr size_t kLineSize = 6;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr const char* kLineForm =
    "; every line of a download file is a double quote, two hexadecimal digits, a double "
    "quote and CR LF";

bool IsHexDigit(char c) {
    return common::HexDigitValue(c) >= 0;
}

// '"', two hex digits, '"': the part of a line before its line end.
bool IsQuotedPair(std::string_view text) {
    // The size check comes first so that a tail shorter than four bytes is never indexed past its
    // end.
    return text.size() >= 4 && text[0] == '"' && IsHexDigit(text[1]) && IsHexDigit(text[2]) &&
           text[3] == '"';
}

bool IsDownloadLine(std::string_view chunk) {
    return chunk.size() == kLineSize && IsQuotedPair(chunk) && chunk[4] == '\r' && chunk[5] == '\n';
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A line as the message shows it: at most 16 characters, other bytes as \xNN.
std::string Shown(std::string_view line) {
    // Printable ASCII is kept as it stands, and other bytes are shown in escaped form. For
    // example, a CR byte becomes \x0D, and a line longer than 16 bytes gets "..." appended.
    std::string out;
    for (size_t i = 0; i < line.size() && i < 16; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static const char kDigits[] = "0123456789ABCDEF";
            out += "\\x";
            out += kDigits[c >> 4];
            out += kDigits[c & 0x0F];
        }
    }
    return line.size() > 16 ? out + "..." : out;
}

// "CR CR LF", "LF", ...: the line-end characters that follow a line's content.
std::string LineEndName(std::string_view ends) {
    std::string name;
    for (char c : ends) {
        name += name.empty() ? "" : " ";
        name += c == '\r' ? "CR" : "LF";
    }
    return name;
}

// What is wrong with the line that starts at pos, the first one without the download file's
// form. Every line before it had exactly six bytes, so pos is where a line really starts.
std::string DescribeBadLine(std::string_view bytes, size_t pos) {
    const std::string_view rest = bytes.substr(pos);
    const std::string line =
        "line " + std::to_string(1 + std::count(bytes.begin(), bytes.begin() + pos, '\n'));
    // A UTF-16 byte-order mark means anything only at the very start of the file.
    if (pos == 0 && (rest.starts_with("\xFF\xFE") || rest.starts_with("\xFE\xFF"))) {
        return "the file is saved as UTF-16; a download file is plain text";
    }
    if (IsQuotedPair(rest)) {
        // If everything after the closing quote is CR or LF, find_first_not_of returns npos and
        // substr keeps the whole tail.
        const size_t endLength = rest.substr(4).find_first_not_of("\r\n");
        const std::string_view ends = rest.substr(4, endLength);
        // Exactly four bytes left, with nothing after the quote, means the last line lost its line
        // end.
        if (ends.empty() && rest.size() == 4) {
            return "the file ends in " + line + " without its CR LF: it may have been cut short";
        }
        // For example, "\"41\"\n" gives "LF alone", and "\"41\"\r\r\n" gives "CR CR LF".
        if (!ends.empty()) {
            return line + " ends in " + LineEndName(ends) + (ends.size() == 1 ? " alone" : "") +
                   ", not CR LF: the line ends were converted (by version control or a file "
                   "transfer, for example); convert them back to CR LF or export the file again";
        }
    }
    // The shown text runs up to the next LF, with any trailing CRs removed.
    std::string_view text = rest.substr(0, rest.find('\n'));
    while (text.ends_with('\r')) {
        text.remove_suffix(1);
    }
    if (IsBlank(text)) {
        return line + " is blank" + kLineForm;
    }
    // Fewer than six bytes left and no LF means the last line stops partway through.
    if (rest.size() < kLineSize && rest.find('\n') == std::string_view::npos) {
        return "the file ends inside " + line + " (" + Shown(text) +
               "): it may have been cut short";
    }
    return line + " (" + Shown(text) + ") is not a download file line" + kLineForm;
}

}  // namespace

HexReadResult ReadHexFile(const std::string& path, UserImage& hexImage, std::string* problem) {
    std::string bytes;
    switch (ReadFileBytes(path, bytes)) {
        case FileBytesStatus::kOk:
            break;
        case FileBytesStatus::kMissing:
        case FileBytesStatus::kCannotOpen:
            return HexReadResult::kCannotOpen;
        case FileBytesStatus::kReadError:
            return HexReadResult::kReadError;
    }
    const std::string_view text(bytes);
    // The read works on a copy, so hexImage is assigned only when the whole file has been
    // accepted.
    UserImage image = hexImage;
    int count = 0;
    // A UTF-8 byte-order mark is skipped only at offset 0.
    for (size_t pos = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0; pos < text.size();
         pos += kLineSize) {
        const std::string_view chunk = text.substr(pos, kLineSize);
        if (!IsDownloadLine(chunk)) {
            // Blankness is tested over the whole rest of the file, so a blank line followed by
            // more data is still reported as a bad line.
            if (IsBlank(text.substr(pos))) {
                break;  // a blank tail holds no byte
            }
            if (problem != nullptr) {
                *problem = DescribeBadLine(text, pos);
            }
            return HexReadResult::kNotDownloadFile;
        }
        // The two hex digits form one byte. For example, "3F" gives 3 * 16 + 15 = 63.
        image.data[count] = static_cast<uint8_t>(common::HexDigitValue(chunk[1]) * 16 +
                                                 common::HexDigitValue(chunk[2]));
        // The check runs right after storing, so a file with 8192 byte lines already fails. At
        // most 8191 bytes are accepted, and count always stays inside data.
        if (++count == kUserImageCapacity) {
            return HexReadResult::kTooLong;
        }
    }
    if (count == 0) {
        return HexReadResult::kNoData;
    }
    image.length = count;
    hexImage = image;
    return HexReadResult::kOk;
}

}  // namespace loader
