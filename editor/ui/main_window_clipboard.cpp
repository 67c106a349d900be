// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's clipboard and whole-key commands.
#include <QApplication>
#include <QRect>

#include "editor/model/macro_entry.h"
#include "editor/ui/editor_clipboard.h"
#include "editor/ui/macro_grid.h"
#include "editor/ui/main_window.h"
#include "editor/ui/swap_key_dialog.h"
#include "editor/ui/typed_text.h"

namespace editor {

namespace {

// The entries fill Macro[0].Values from its start; the rest of the record, and its kind, stay as
// ClipData builds them.
ClipData EntriesClip(const std::vector<int32_t>& entries) {
    ClipData data;
    std::copy(entries.begin(), entries.end(), data.key.Macro[0].Values.begin());
    return data;
}

constexpr const char* kPasteCaption = "Paste";

}  // namespace

// Collects the selected cells row by row, left to right, at index row * kColumns + column. Cells
// past the macro's last entry are skipped, so a selection that reaches into empty cells gives only
// the filled ones.
std::vector<int32_t> TfrmMain::SelectedEntries() const {
    const QRect sel = Grid->SelectionRect();
    const std::vector<int32_t> entries = model_.MacroEntries();
    std::vector<int32_t> out;
    for (int row = sel.top(); row <= sel.bottom(); ++row) {
        for (int column = sel.left(); column <= sel.right(); ++column) {
            const size_t index = static_cast<size_t>(row * MacroGrid::kColumns + column);
            if (index < entries.size()) {
                out.push_back(entries[index]);
            }
        }
    }
    return out;
}

// An empty selection beeps and leaves the clipboard as it was.
void TfrmMain::CopyClick() {
    if (clipTarget_ == ClipTarget::Key) {
        CopyKeyClick();
        return;
    }
    const std::vector<int32_t> entries = SelectedEntries();
    if (entries.empty()) {
        QApplication::beep();
        return;
    }
    PutOnClipboard(EntriesClip(entries), model_.CmdPrefix(), model_.Key());
}

void TfrmMain::CutClick() {
    if (clipTarget_ == ClipTarget::Key) {
        CutKeyClick();
        return;
    }
    // Checked before copying, so a failed cut leaves the clipboard untouched.
    if (SelectedEntries().empty()) {
        QApplication::beep();
        return;
    }
    CopyClick();
    // RemoveData opens its own Edit, but inside this one it runs directly. Cut is therefore one
    // undo step named "cut", not "delete".
    Edit("cut", [this] {
        const QRect sel = Grid->SelectionRect();
        RemoveData(sel.top() * MacroGrid::kColumns + sel.left());
    });
}

// The order matters. With the key as target, the whole-key paste runs. A whole key from this
// editor is refused here. A macro or codes from this editor paste as entries. Only then is plain
// text from another program typed in.
void TfrmMain::PasteClick() {
    if (clipTarget_ == ClipTarget::Key) {
        PasteKeyClick();
        return;
    }
    const std::optional<ClipData> clip = ReadClipboard(model_.CmdPrefix());
    if (clip && clip->kind == ClipData::Kind::kKey) {
        services_.prompter->Notice(kPasteCaption,
                                   "The clipboard holds a whole key. Paste it on the keypad "
                                   "(Paste onto Key on the key's menu).",
                                   common::MessageIcon::kInformation);
        return;
    }
    if (clip) {
        PasteEntries(MacroEntriesOf(clip->key.Macro[0]), "paste");
        return;
    }
    const std::optional<std::string> text = ClipboardOutsideText();
    if (!text || text->empty()) {
        services_.prompter->Notice(kPasteCaption, "The clipboard holds no text to paste.",
                                   common::MessageIcon::kInformation);
        return;
    }
    PasteTypedText(*text);
}

// One character the keypad cannot send stops the whole paste. The message names at most five;
// seven unsendable characters read as five names followed by " and 2 more".
void TfrmMain::PasteTypedText(const std::string& text) {
    const TypedText typed = EntriesForTypedText(text, model_);
    if (!typed.unsendable.empty()) {
        std::string names;
        constexpr size_t kNamedAtMost = 5;
        for (size_t i = 0; i < typed.unsendable.size() && i < kNamedAtMost; ++i) {
            names += (i == 0 ? "" : ", ") + CharacterName(typed.unsendable[i]);
        }
        if (typed.unsendable.size() > kNamedAtMost) {
            names += " and " + std::to_string(typed.unsendable.size() - kNamedAtMost) + " more";
        }
        ShowError("The keypad cannot send these characters of the clipboard's text: " + names +
                  ". Nothing was pasted.");
        return;
    }
    // Text that yields no entries counts as no text at all.
    if (!typed.readable || typed.entries.empty()) {
        services_.prompter->Notice(kPasteCaption, "The clipboard holds no text to paste.",
                                   common::MessageIcon::kInformation);
        return;
    }
    PasteEntries(typed.entries, "paste");
}

void TfrmMain::SelectAllClick() {
    SetClipboardTarget(ClipTarget::Grid);
    Grid->selectAll();
}

void TfrmMain::SetClipboardTarget(ClipTarget target) {
    clipTarget_ = target;
    ShowClipboardTarget();
}

// Sets the Cut, Copy and Paste texts from clipTarget_ and the current key, so the texts follow
// each change of either.
void TfrmMain::ShowClipboardTarget() {
    if (mnuCut == nullptr || mnuCutKey == nullptr) {
        return;  // the menus are not built yet
    }
    // The whole-key commands always name the key they act on, as Cut, Copy and Paste do when
    // they act on a key.
    const QString key = QString::number(model_.Key() + 1);
    mnuCutKey->setText("Cut &Key " + key);
    mnuCopyKey->setText("Copy K&ey " + key);
    mnuPasteKey->setText("Paste onto Ke&y " + key);
    if (clipTarget_ == ClipTarget::Key) {
        mnuCut->setText("Cu&t Key " + key);
        mnuCopy->setText("&Copy Key " + key);
        mnuPaste->setText("&Paste onto Key " + key);
    } else {
        mnuCut->setText("Cu&t Codes");
        mnuCopy->setText("&Copy Codes");
        mnuPaste->setText("&Paste Codes");
    }
}

// A selection of more than one cell is replaced by the paste, starting at its top-left cell. A
// single cell only marks the cursor, where the entries are inserted in front of what follows.
bool TfrmMain::PasteEntries(const std::vector<int32_t>& entries, const QString& text) {
    const QRect sel = Grid->SelectionRect();
    const bool range = sel.width() * sel.height() > 1;
    const int cursor = Grid->CursorIndex();
    int32_t position = range ? sel.top() * MacroGrid::kColumns + sel.left() : cursor;
    // Taken before the selection is removed, so a refused paste can bring the removed cells back
    // as well.
    const TKeypadContent before = model_.Content();
    bool pasted = false;
    Edit(text, [&] {
        if (range) {
            RemoveData(position);  // the paste replaces the selection
        }
        // Counted after the selection is gone, so the message includes the bytes the removed cells
        // freed.
        const int32_t freeBytes = kMacroBudget - model_.CodeCount();
        int32_t refused = 0;
        const TInsertResult result = model_.TryInsertEntries(position, entries, &refused);
        if (result == TInsertResult::kInserted) {
            pasted = true;
            CopyDataToScreen(position);
            return;
        }
        // All or nothing: the selection comes back too.
        model_.SetContent(before);
        CopyDataToScreen(cursor);
        std::string message;
        if (result == TInsertResult::kMacroFull) {
            message = "Macro Full! The paste needs " + std::to_string(model_.EntriesSize(entries)) +
                      " bytes and this macro has " + std::to_string(std::max(freeBytes, 0)) +
                      " free.";
        } else {
            // refused is the entry the model would not take, which the message names.
            message = InsertRefusalMessage(result, refused);
        }
        ShowError(message + " Nothing was pasted.");
    });
    return pasted;
}

// The current level's macro always goes into Macro[0] with kind kMacro, so it can be pasted onto
// either level of any key.
void TfrmMain::CopyMacroClick() {
    ClipData data;
    data.kind = ClipData::Kind::kMacro;
    data.key.Macro[0] = model_.MacroAt(model_.Key(), model_.Level());
    PutOnClipboard(data, model_.CmdPrefix(), model_.Key());
}

void TfrmMain::CutMacroClick() {
    CopyMacroClick();
    Edit("cut macro", [this] {
        TKeyDataRec key = model_.KeyData(model_.Key());
        // Only the current level's macro is cleared; the other level stays.
        key.Macro[model_.Level()] = TMacroData();
        model_.SetKeyData(model_.Key(), key);
        CopyDataToScreen(0);
    });
}

// Only a clip of kind kMacro is taken. Codes copied with Copy get the notice instead.
void TfrmMain::PasteMacroClick() {
    const std::optional<ClipData> clip = ReadClipboard(model_.CmdPrefix());
    if (!clip || clip->kind != ClipData::Kind::kMacro) {
        services_.prompter->Notice(kPasteCaption,
                                   "The clipboard holds no whole macro. Copy one with Copy "
                                   "Macro, or paste codes into the grid with Paste.",
                                   common::MessageIcon::kInformation);
        return;
    }
    // Starts from the current key's record, so the other level and the rest of the key are kept.
    // The record is checked before anything changes.
    TKeyDataRec key = model_.KeyData(model_.Key());
    key.Macro[model_.Level()] = clip->key.Macro[0];
    if (CheckKeyFits(key, "macro")) {
        ReplaceCurrentKey(key, "paste macro");
    }
}

void TfrmMain::CopyKeyClick() {
    PutOnClipboard({ClipData::Kind::kKey, model_.KeyData(model_.Key())}, model_.CmdPrefix(),
                   model_.Key());
}

void TfrmMain::CutKeyClick() {
    CopyKeyClick();
    // The key is copied first, then replaced by a default TKeyDataRec.
    ReplaceCurrentKey(TKeyDataRec(), "cut key");
}

void TfrmMain::PasteKeyClick() {
    const std::optional<ClipData> clip = ReadClipboard(model_.CmdPrefix());
    if (!clip || clip->kind != ClipData::Kind::kKey) {
        services_.prompter->Notice(kPasteCaption,
                                   "The clipboard holds no whole key. Copy one with Copy Key "
                                   "on the keypad's menu.",
                                   common::MessageIcon::kInformation);
        return;
    }
    if (CheckKeyFits(clip->key, "key")) {
        ReplaceCurrentKey(clip->key, "paste key");
    }
}

// Checks every macro of the record, one per level, and stops at the first that fails. A refused
// key changes nothing.
bool TfrmMain::CheckKeyFits(const TKeyDataRec& key, const char* what) {
    for (const TMacroData& macro : key.Macro) {
        int32_t refused = 0;
        const TInsertResult result = model_.CheckMacro(macro, &refused);
        if (result == TInsertResult::kMacroFull) {
            // Possible when this definition's command prefix is a character of the macro,
            // which then takes two bytes.
            ShowError("Macro Full! The " + std::string(what) +
                      " does not fit into 100 bytes in this definition. Nothing was pasted.");
            return false;
        }
        if (result != TInsertResult::kInserted) {
            ShowError(InsertRefusalMessage(result, refused) + " Nothing was pasted.");
            return false;
        }
    }
    return true;
}

void TfrmMain::ReplaceCurrentKey(const TKeyDataRec& key, const QString& text) {
    Edit(text, [&] { model_.SetKeyData(model_.Key(), key); });
    // Repaints the key's type after the replacement, because the new record may hold a different
    // one. The grid cursor goes to the end of the macro.
    ShowKeyType(model_.Key());
    CopyDataToScreen(model_.NumOfElements());
}

void TfrmMain::CopyLevelToOtherClick() {
    // Copying one level onto the other is a single undo step named "copy level".
    Edit("copy level", [this] { model_.CopyLevelToOther(); });
}

void TfrmMain::SwapWithKeyClick() {
    SwapKeyDialog dialog(model_.Key(), this);
    if (dialog.exec() == QDialog::Accepted) {
        SwapCurrentKeyWith(dialog.ChosenKey());
    }
}

void TfrmMain::SwapCurrentKeyWith(int other) {
    // A key out of range, or the current key itself, is ignored, so a swap with nothing chosen
    // does nothing.
    if (other < 0 || other >= kKeyCount || other == model_.Key()) {
        return;
    }
    Edit("swap keys", [&] { model_.SwapKeys(model_.Key(), other); });
    // Both swapped keys are repainted, since each now shows the other's type.
    ShowKeyType(model_.Key());
    ShowKeyType(other);
    CopyDataToScreen(model_.NumOfElements());
}

}  // namespace editor
