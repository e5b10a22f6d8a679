#include "net/removal_notice.h"

#include "net/net_texts.h"

String NoticeAddress(const String& address, const String& version) {
    String result = address;
    result.ReplaceAll(kNoticeVersionVariable, version.Text(), kFindNoCase);
    return result;
}
