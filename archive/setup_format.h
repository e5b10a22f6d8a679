// setup_format.h - the one definition of the `.setup` payload format.
//
// Offers the constants, limits, record layouts and corruption codes that the
// archive writer (builder side) and the archive reader (installer side) both
// use: archive header words, PE offsets, data blocks, volume files and the
// sentinels of the install script's terminated lists.  The field order of the
// install script and of file records lives in script_fields.h, which is
// likewise shared by both sides.
#pragma once

#include <stdint.h>

// ---------------------------------------------------------------------------
// Archive header at the start of the `.setup` section (all little-endian).
// ---------------------------------------------------------------------------
const uint32_t kArchiveMagic = 0xA4F23DE5u;
// Format version times 100; readers accept any stored version that does not
// exceed this one by more than 0.01.
const int32_t kArchiveFormatVersion = 2510;
const double kArchiveVersion = 25.1;
const double kArchiveVersionTolerance = 0.01;
const int32_t kMaxScriptBlockSize = 0x3200000;   // exclusive upper bound
const int32_t kMaxStoredFileSize = 0x40000000;    // inclusive upper bound

// Byte offsets of the nine header words; the size table follows them.
enum ArchiveHeaderOffset {
    kHeaderMagic = 0,
    kHeaderVersion = 4,
    kHeaderScriptSize = 8,
    kHeaderScriptKey = 12,
    kHeaderHeadChecksum = 16,
    kHeaderPayloadEnd = 20,
    kHeaderFileCount = 24,
    kHeaderDataSize = 28,
    kHeaderDataChecksum = 32,
    kHeaderSizeTable = 36
};
const int kArchiveHeaderSize = 36;

// The nine header words as values (not a memory overlay: they are read and
// written word by word).
struct ArchiveHeader {
    uint32_t magic = kArchiveMagic;
    int32_t version = kArchiveFormatVersion;
    int32_t scriptSize = 0;
    uint32_t scriptKey = 0;
    uint32_t headChecksum = 0;
    int32_t payloadEnd = 0;
    int32_t fileCount = 0;
    int32_t dataSize = 0;
    uint32_t dataChecksum = 0;
};

// ---------------------------------------------------------------------------
// PE executable values used by the reader and the writer.
// ---------------------------------------------------------------------------
const char kSetupSectionName[] = ".setup";
const int kPeHeaderOffsetField = 60;     // u16 at file offset 60
const int kPeMinHeaderOffset = 64;
const int kPeMaxHeaderOffset = 4096;
const int kPeMinSections = 4;
const int kPeMaxSections = 99;
// Offsets from the PE header H.
const int kPeNumberOfSections = 6;       // u16
const int kPeTimeDateStamp = 8;
const int kPePointerToSymbolTable = 12;
const int kPeSizeOfOptionalHeader = 20;  // u16
const int kPeOptionalHeader = 24;
const int kPeSizeOfCode = 28;
const int kPeSizeOfInitializedData = 32;
const int kPeSectionAlignment = 56;
const int kPeFileAlignment = 60;
const int kPeSizeOfImage = 80;
const int kPeSizeOfHeaders = 84;
const int kPeCheckSum = 88;
const int kPeHeadChecksumStart = 92;     // Subsystem field, right after CheckSum
const int kPeNumberOfRvaAndSizes = 116;
const int kPeDataDirectories = 120;
const int kPeCertificateDirectory = 4;   // index of the security directory
// Section table entries.
const int kPeSectionEntrySize = 40;
const int kPeSectionVirtualSize = 8;
const int kPeSectionVirtualAddress = 12;
const int kPeSectionSizeOfRawData = 16;
const int kPeSectionPointerToRawData = 20;
const int kPeSectionCharacteristics = 36;
const uint32_t kPeSetupSectionCharacteristics = 0x40000040u;  // initialised data, readable

// ---------------------------------------------------------------------------
// Install script.
// ---------------------------------------------------------------------------
const uint32_t kScriptEndMarker = 0xD3E82B97u;
const int kMaxStepTimeMs = 9999;
const int kMaxLicenceTexts = 20;
const int kMaxReadmeTexts = 20;
const int kMaxScriptListCount = 10000;       // associations, shortcuts, extra values
const int kMaxDeletionEntries = 1001;
const int kMaxAutoCloseRules = 1000;
const int kMaxLanguages = 200;
const int kMaxTextCount = 10000;
const int kMaxPictureSize = 100;
const char kDeletionListEnd[] = "~~THE END~~";
const char kAutoCloseListEnd[] = "~~THE~END~~";
const char kDefaultLanguageName[] = "English";
const int kScriptBatchCount = 7;
const int kScriptEndTextCount = 7;
const int kScriptPageStyleCount = 8;
const int kScriptUnusedBytes = 20;
const int kFileTimeSize = 24;

// ---------------------------------------------------------------------------
// File-data area: data blocks and volume files.
// ---------------------------------------------------------------------------
const int kDataBlockHeaderSize = 8;      // i32 stored size, u32 checksum
const int kRecordLengthSize = 4;
const int kVolumeIdentifierSize = 4;
const char kVolumeNameFormat[] = "%s%d.SEA";
const int kFirstVolumeFileNumber = 2;    // the executable itself is volume 1
const uint32_t kFileKindPackage = 11;    // the one kind with a package option
const uint32_t kFileOptionShortcutMask = 0x3;  // options bits 0 and 1: shortcut icon present

// ProductFlags and InstallOptions bits the archive itself tests.
const int kFlagCanUninstall = 2;
const int kFlagCompressedBlocks = 5;
const int kFlagMasterProduct = 16;
const int kFlagNoBackgroundWindow = 29;
const int kFlagChecksums = 32;
const int kFlagFullScreenBackground = 40;
const int kFlag64BitProduct = 48;
const uint32_t kOptionUninstallerImage = 1u << 3;

// ---------------------------------------------------------------------------
// Corruption codes shown as "Error code: N".
// ---------------------------------------------------------------------------
enum CorruptionCode {
    kCorruptNone = 0,
    kCorruptNegativeWriteLength = 5,
    kCorruptNoRawData = 9,
    kCorruptSeekRawData = 10,
    kCorruptStepTime = 19,
    kCorruptMagic = 20,
    kCorruptVolumeBaseName = 21,
    kCorruptScriptSize = 22,
    kCorruptLicenceCount = 24,
    kCorruptScriptChecksum = 25,
    kCorruptReadmeCount = 26,
    kCorruptFileCount = 27,
    kCorruptFileSize = 28,
    kCorruptDataSize = 29,
    kCorruptLanguageCount = 30,
    kCorruptTextCount = 31,
    kCorruptEndMarker = 32,
    kCorruptHeadRead = 35,
    kCorruptAssociationCount = 36,
    kCorruptUninstallValueCount = 37,
    kCorruptDeletionCount = 38,
    kCorruptPictureSize = 39,
    kCorruptHeadChecksum = 40,
    kCorruptAutoCloseCount = 41,
    kCorruptTailRead = 42,
    kCorruptPeHeaderOffset = 43,
    kCorruptSectionCount = 44,
    kCorruptPayloadEnd = 45,
    kCorruptScriptDecode = 47,
    kCorruptShortcutCount = 48,
    kCorruptVolumeRead = 50,
    kCorruptDataChecksum = 55,
    kCorruptBlockDecode = 60,
    kCorruptBlockSize = 61,
    kCorruptBlockChecksum = 62,
    kCorruptBlockOverrun = 63,
    kCorruptDeletionDate = 65,
    kCorruptEmptyFileName = 70,
    kCorruptNegativeFileSize = 71,
    kCorruptFileSizeLimit = 72,
    kCorruptDataLeft = 80,
    kCorruptRecordsLeft = 83,
    kCorruptFirewallLine = 90,
    kCorruptFileChecksum = 100,
    kCorruptDestinationKind = 110
};
