// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of a user image before a byte of it is sent: it must be a whole image, and a .ckd
// whose keys 20 to 23 hold macros loses them in the conversion. Both are ours: the log lines
// and questions here come before or after the system's texts, never inside them.
#include <filesystem>
#include <span>

#include "common/utf8_path.h"
#include "loader/app/loader_commands.h"
#include "loader/files/ckd_keys_left_out.h"
#include "wire/user_image_layout.h"

namespace loader {

namespace {

const char* const kCaption = "Brontel Download";

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// "KEY20, KEY21 and KEY23"
std::string SectionList(const std::vector<int>& keys) {
    std::string list;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) {
            list += i + 1 == keys.size() ? " and " : ", ";
        }
        list += "KEY" + std::to_string(keys[i]);
    }
    return list;
}

}  // namespace

void LoaderCommands::NoteCkdKeysLeftOut(const std::string& path) {
    ckdKeysLeftOut_ = CkdKeysLeftOut(path);
}

bool LoaderCommands::ConfirmKeysLeftOut() {
    if (ckdKeysLeftOut_.empty()) {
        return true;
    }
    const std::string& path = readPath_[kFileCkd];
    // Logged here, before the question, rather than after the read: at start-up the system's
    // next text continues the read's line, and ours would stand inside it.
    const std::string hex = ExportedHexBeside(path);
    std::error_code ec;
    const std::string where =
        std::filesystem::is_regular_file(common::Utf8Path(hex), ec)
            ? Quoted(hex) + ", which the editor exported beside it, holds all 24 keys."
            : "The editor's Save exports all 24 keys to " + Quoted(hex) + ".";
    log_.LogProgress(
        "\r\nKeys left out: the .ckd conversion takes keys 0 to 19, so the macros of " +
        SectionList(ckdKeysLeftOut_) + " are not sent. " + where);
    const std::string text =
        Quoted(path) +
        " holds macros for keys that the .ckd conversion leaves out (it takes keys " +
        "0 to 19): " + SectionList(ckdKeysLeftOut_) + ". The keypad would get keys 0 to 19 only. " +
        Quoted(ExportedHexBeside(path)) +
        ", which the editor exports beside the definition, holds all 24 keys.";
    if (prompter_.QuestionCancelDefault(kCaption, text + "\r\n\r\nDownload keys 0 to 19 anyway?",
                                        common::MessageIcon::kWarning) != common::Answer::kOk) {
        log_.LogProgress("\r\nDownload cancelled: the macros of " + SectionList(ckdKeysLeftOut_) +
                         " would be left out.");
        Fail("cancelled: the macros of " + SectionList(ckdKeysLeftOut_) +
             " would be left out of the .ckd conversion");
        return false;
    }
    warnings_.push_back(text);
    return true;
}

bool LoaderCommands::CheckWholeImage(int type) {
    if (type != kFileHex && type != kFileCkd) {
        return true;
    }
    const UserImage& image = type == kFileHex ? state_.Files.hexImage : state_.Files.ckdImage;
    const std::optional<wire::LayoutProblem> problem = wire::CheckCompleteUserImage(
        std::span<const uint8_t>(image.data.data(), static_cast<size_t>(image.length)));
    if (!problem) {
        return type != kFileCkd || ConfirmKeysLeftOut();
    }
    const std::string& path = readPath_[type];
    const std::string what = (path.empty() ? std::string("The image") : Quoted(path)) +
                             " does not hold a whole user definition: " + problem->Describe();
    const std::string text =
        what + ". Sent as it is, it would leave the keypad with a broken definition.";
    bool send = unsoundImage_ == UnsoundImage::kSend;
    if (unsoundImage_ == UnsoundImage::kAsk) {
        send =
            prompter_.QuestionCancelDefault(kCaption, text + "\r\n\r\nDownload it anyway?",
                                            common::MessageIcon::kWarning) == common::Answer::kOk;
    } else if (!send) {
        prompter_.Notice(kCaption, unsoundHint_.empty() ? text : text + " " + unsoundHint_,
                         common::MessageIcon::kWarning);
    }
    if (!send) {
        log_.LogProgress("\r\nDownload cancelled: " + what + ".");
        Fail(what);
        return false;
    }
    log_.LogProgress("\r\nSent although it is not whole: " + what + ".");
    warnings_.push_back(text);
    return type != kFileCkd || ConfirmKeysLeftOut();
}

}  // namespace loader
