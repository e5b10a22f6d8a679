// Fixed texts of the uninstall data file: section headers, separators and
// the line formats shared by the writer and the reader.
#pragma once

namespace uninstall_data_texts {

const char kSectionStrings[] = "[Strings]";
const char kSectionAutoClose[] = "[AutoClose]";
const char kSectionAssociations[] = "[Associations]";
const char kSectionFirewall[] = "[Firewall]";
const char kSectionInf[] = "[INF]";
const char kSectionRegistry[] = "[Registry]";

// Two empty lines in front of each section header.
const char kSectionSeparator[] = "\r\n\r\n";
const char kLineEnd[] = "\r\n";

const char kTextEntryFormat[] = "~%d\r\n";
const char kTextMarker = '~';
const char kFolderMarker = '~';
const char kClassKeyMarker = '!';

const char kAssociationFormat[] = "%s~!~%s~!~%s\r\n";
const char kAssociationSeparator[] = "~!~";

const char kAutoCloseSeparator = ',';
const char kAutoCloseQuote = '"';
const char kAutoCloseQuoteText[] = "\"";
const char kAutoCloseDoubledQuote[] = "\"\"";
// A field holding any of these is written in quotes.
const char kAutoCloseQuotedSet[] = ",\"\t\r\n;|";

}  // namespace uninstall_data_texts
