; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer of kavlo-cli: the program, its examples and documents in one folder,
; that folder on the system's PATH; the uninstaller takes all of it away again.
; makensis -DVERSION=6.0.0 -DSTAGE=<folder of the files> -DOUT=<installer> kavlo-cli.nsi
Unicode true
Target amd64-unicode
!include "WordFunc.nsh"

!define PRODUCT "Brontel kavlo-cli"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\BrontelKavloCli"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\Brontel"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "kavlo-cli"
  SetOutPath "$INSTDIR"
  File "${STAGE}/kavlo-cli.exe"
  File "${STAGE}/README.md"
  File "${STAGE}/LICENSE.txt"
  SetOutPath "$INSTDIR\examples"
  File "${STAGE}/examples/*.*"
  SetOutPath "$INSTDIR\docs"
  File "${STAGE}/docs/*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The folder goes on the machine's PATH once.
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  ${WordFind} "$0" "$INSTDIR" "E+1{" $1
  IfErrors 0 path_done
    StrCmp $0 "" 0 +3
      WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$INSTDIR"
      Goto path_changed
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0;$INSTDIR"
  path_changed:
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  path_done:

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Brontel tool set"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only the files the installer put there: a user's own files in the folder stay.
  Delete "$INSTDIR\kavlo-cli.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  RMDir /r "$INSTDIR\examples"
  RMDir /r "$INSTDIR\docs"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  ${WordReplace} "$0" ";$INSTDIR" "" "+" $1
  ${WordReplace} "$1" "$INSTDIR;" "" "+" $1
  ${WordReplace} "$1" "$INSTDIR" "" "+" $1
  StrCmp $1 $0 +3
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$1"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
