// Resource ids the wizard pages share with the program's resources
// (resources/dialogs.rc): the control ids of the page templates, the
// bitmaps of the left picture and the banner, and the installer's icon.
// Portable: plain constants, usable without windows.h.
#pragma once

// Buttons.
const int kIdOk = 1001;      // the page's positive answer
const int kIdCancel = 1003;  // the page's negative answer
const int kIdBrowse = 1013;  // folder browser

// Texts and frames.
const int kIdHeading = 1009;      // heading or body text
const int kIdSeparator = 66;      // sunken line above the buttons
const int kIdPicture = 1021;      // left picture (picture look)
const int kIdBanner = 1032;       // banner area (banner look)
const int kIdBannerLine1 = 1034;  // first banner line
const int kIdBannerLine2 = 1035;  // second banner line
const int kIdTextView = 1005;     // licence or read-me text
const int kIdFolderEdit = 1015;   // folder name
const int kIdLanguageList = 1017;
const int kIdProgressBar = 1007;
const int kIdStatus = 1011;
const int kIdSpaceNeeded = 1036;
const int kIdSpaceFree = 1037;

// Check boxes of the summary page (placed at run time).
const int kIdSummaryFirstDocument = 1023;
const int kIdSummaryRunProgram = 1025;
const int kIdSummaryViewLog = 1027;
const int kIdSummarySecondDocument = 1029;

// Bitmaps and icons.
const int kBitmapPicture = 2;  // left picture
const int kBitmapBanner = 3;   // banner
const int kIconInstaller = 1;  // icon of the installer's windows
