// The address handling of a request: preparing the URL text, splitting it
// into host part and path, the port after a ":" in the host part, and the
// URL a redirect leads to.
#pragma once

#include "core/nr_string.h"

// Trims the left side, removes a leading "http:" or "https:" (ASCII case
// ignored; *secure tells which), the leading "/" characters, and cuts the
// URL at its first white-space character. Returns 0, or kHttpEmptyUrl when
// nothing is left.
int PrepareUrl(String& url, bool* secure);

// Splits a prepared URL at its first "/": the host part before it, the path
// (with a leading "/") from it; without "/" the path is "/".
void SplitUrl(const String& url, String& host, String& path);

// When the host part ends in ":" and a decimal port number (1 to 65535),
// sets *port to it and cuts the host part before the ":".
void TakePort(String& host, int* port);

// The URL a redirect's location leads to, from the current prepared URL and
// the host part of the connection: a location beginning with "/" follows the
// host part; another one holding a "/" replaces the URL; a location without
// "/" replaces the last part of the current URL.
String RedirectUrl(const String& current, const String& host, const String& location);
