// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "editor/files/file_result.h"
#include "editor/model/keypad_model.h"

namespace editor {

// The name of a definition that was never opened or saved.
inline constexpr const char* kUntitled = "untitled.ckd";

// What Save and Save As did: the definition file, then its download file (not attempted,
// and Done, when the definition was not written).
struct SaveOutcome {
    FileResult definition;
    FileResult download;
    bool Saved() const { return definition.Ok(); }
};

// True when a download file written at hexPath would replace the definition at
// definitionPath: the same path, or another name of the same file.
bool ReplacesDefinition(const std::string& hexPath, const std::string& definitionPath);

// The editor's document commands on the one keypad model of the run: New, Open, Save As,
// and what they leave behind: the definition's file name, the path of its download file and
// whether there are changes not saved. The window asks the questions and shows the results.
class EditorDocument {
public:
    explicit EditorDocument(TKeypadClass& model) : model_(model) {}
    EditorDocument(const EditorDocument&) = delete;
    EditorDocument& operator=(const EditorDocument&) = delete;

    // The file last opened or saved to (or chosen for Save As), kUntitled before.
    const std::string& FileName() const { return fileName_; }
    // False while the definition has no file of its own: Save must ask for a name.
    bool HasName() const;
    // True after a save that failed, until the next save, open or New succeeds: Save then asks
    // for a name again instead of trying the same path over and over.
    bool LastSaveFailed() const { return lastSaveFailed_; }
    // The download file of the definition as last opened or saved, unquoted; empty after New
    // or when the last export failed.
    const std::string& DownloadPath() const { return downloadPath_; }
    bool ChangesPending() const { return changesPending_; }
    void SetChangesPending(bool value) { changesPending_ = value; }

    // An empty definition without a name or a download file.
    void New();
    // Reads the definition at path. Only when it was read does the document become that file
    // (no changes pending, its download file's path set; nothing is written).
    FileResult Open(const std::string& path);
    // Writes the definition to path (which becomes the document's name, even when the write
    // fails) and exports its download file beside it; a non-empty kavloIniPath gets the
    // download delay. A path whose download file would replace the definition is refused
    // before anything is written.
    SaveOutcome SaveAs(const std::string& path, const std::string& kavloIniPath);
    // Writes the definition alone, leaving the download file beside it as it is (it belongs to
    // another definition); the document then has no download file.
    FileResult SaveDefinitionOnly(const std::string& path);

    // The definition whose download file a save to path would replace: the .ckd beside a
    // definition of another kind (a text form), when the download file there is the one
    // written from that .ckd. Empty when there is none, or the download file is path's own.
    static std::string DownloadFileOwner(const std::string& path);

private:
    TKeypadClass& model_;
    std::string fileName_ = kUntitled;
    std::string downloadPath_;
    bool changesPending_ = false;
    bool lastSaveFailed_ = false;
};

}  // namespace editor
