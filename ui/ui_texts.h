// Fixed texts and language-text numbers of the installer's message boxes
// and close-window prompts, and the table of language code pages.
#pragma once

#include "archive/product_flags.h"

const char kTextErrorCaption[] = "Error";
const char kBoxDialogClass[] = "#32770";
const char kFailureParagraph[] = "%s %s\r\n%s\r\n\r\n";

// Language texts.
const int kLangErrorCaption = 21;
const int kLangFailedPrefix = 31;
const int kLangCancelCaptionUninstall = 55;
const int kLangCancelCaption = 65;  // also the caption of close-program prompts
const int kLangYes = 79;
const int kLangNo = 80;
const int kLangCancel = 49;
const int kLangRetry = 100;
const int kLangCancelMessage = 98;
const int kLangCancelMessageUninstall = 101;
const int kLangCloseProgram = 99;   // "%s": the program name

// Button ids relabelled in every box (IDYES, IDNO, IDCANCEL, IDRETRY).
const int kButtonYes = 6;
const int kButtonNo = 7;
const int kButtonCancel = 2;
const int kButtonRetry = 4;

// ProductFlags bits read by the boxes.

// Windows code pages of language names (names compared without case).
struct LanguageCodePageEntry {
    const char* name;
    unsigned codePage;
};

const LanguageCodePageEntry kLanguageCodePages[] = {
    {"Albanian", 1250},  {"Croatian", 1250},  {"Czech", 1250},    {"Hungarian", 1250},
    {"Polish", 1250},    {"Romanian", 1250},  {"Serbian", 1250},  {"Slovak", 1250},
    {"Slovenian", 1250}, {"Belarusian", 1251}, {"Bulgarian", 1251}, {"Kazakh", 1251},
    {"Macedonian", 1251}, {"Russian", 1251},  {"Ukrainian", 1251}, {"Afrikaans", 1252},
    {"Basque", 1252},    {"Catalan", 1252},   {"Danish", 1252},   {"Dutch", 1252},
    {"English", 1252},   {"Finnish", 1252},   {"French", 1252},   {"Galician", 1252},
    {"German", 1252},    {"Icelandic", 1252}, {"Indonesian", 1252}, {"Italian", 1252},
    {"Malay", 1252},     {"Norwegian", 1252}, {"Portuguese", 1252}, {"Spanish", 1252},
    {"Swahili", 1252},   {"Swedish", 1252},   {"Greek", 1253},    {"Turkish", 1254},
    {"Azeri", 1254},     {"Hebrew", 1255},    {"Arabic", 1256},   {"Farsi", 1256},
    {"Persian", 1256},   {"Urdu", 1256},      {"Estonian", 1257}, {"Latvian", 1257},
    {"Lithuanian", 1257}, {"Vietnamese", 1258}, {"Thai", 874},    {"Japanese", 932},
    {"Chinese (Simplified)", 936}, {"Korean", 949}, {"Chinese (Traditional)", 950},
};

// Background window.
const char kBackgroundClassName[] = "SEA Window Class";
const wchar_t kBackgroundClassNameWide[] = L"OSEA Window Class";
const char kBackgroundWindowFailed[] =
    "Failed to create the installer's window.  Please reboot your machine and try again.\r\n\r\n"
    "Error code %d: %s";
const char kBackgroundFallbackFace[] = "Arial";
const char kGradientLibrary[] = "msimg32.dll";
const char kGradientFunction[] = "GradientFill";

// Language, greeting, licence and read-me, summary and must-uninstall pages.
const char kFallbackLanguageName[] = "English";  // pre-selected when the user's is missing
const int kLangPageBackgroundTitle = 0;          // the background's title after a change
const int kLangGreetingCaption = 65;             // caption of the greeting box
const int kLangSummaryRunProgram = 84;
const int kLangSummaryFirstDocument = 83;
const int kLangSummarySecondDocument = 87;
const int kLangSummaryViewLog = 85;
const char kMustUninstallBatchName[] = "utrri.bat";
const char kMustUninstallDeleteLine[] = "del \"%s\"";
const char kInterpreterRunBatch[] = "\"%s\" /c %s";  // interpreter, batch path

// Installation folder, Start-menu folder and progress pages.
const int kMaxTypedFolder = 259;          // characters the folder edits accept
const int kLangBrowse = 52;               // label of the Browse button
const int kLangFolderBrowserTitle = 11;   // installation folder browser
const int kLangStartMenuBrowserTitle = 88;
const int kLangSpaceNeeded = 92;
const int kLangSpaceFree = 93;
const int kLangCancelQuestion = 28;       // the progress page's Cancel asks this
const int kLangQuestionCaption = 20;
