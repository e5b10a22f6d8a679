// The portable parts of the message-box helpers: the language's code page,
// formatting a language text with one argument, and the matching of the
// close-window rules.
#include <string.h>

#include "ui/message_boxes.h"
#include "ui/ui_texts.h"

unsigned LanguageCodePage() {
    const InstallScript& script = TheInstallScript();
    if (script.currentLanguage < 0 || script.currentLanguage >= script.LanguageCount()) return 0;
    const String& name = script.languages[script.currentLanguage];
    for (const LanguageCodePageEntry& entry : kLanguageCodePages) {
        if (name.CompareNoCase(entry.name) == 0) return entry.codePage;
    }
    return 0;
}

String FormatLanguageText(const String& format, const char* argument) {
    String text;
    bool used = false;
    const char* p = format.Text();
    const char* end = p + format.Length();
    while (p < end) {
        if (p[0] == '%' && p + 1 < end && p[1] == '%') {
            text.AppendChar('%');
            p += 2;
        } else if (!used && p[0] == '%' && p + 1 < end && p[1] == 's') {
            text.Append(argument ? argument : "");
            used = true;
            p += 2;
        } else {
            text.AppendChar(*p++);
        }
    }
    return text;
}

bool CloseRuleMatches(const AutoCloseRule& rule, const char* windowClass, const char* windowTitle) {
    if (!rule.windowClass.IsEmpty() && rule.windowClass.Equals(windowClass)) return true;
    if (rule.windowTitle.IsEmpty()) return false;
    if (rule.windowTitle.FirstCharIs('*')) {
        return strstr(windowTitle ? windowTitle : "", rule.windowTitle.Text() + 1) != nullptr;
    }
    return rule.windowTitle.Equals(windowTitle);
}

const AutoCloseRule* FindCloseRule(const Vector<AutoCloseRule>& rules, int phase,
                                   const char* windowClass, const char* windowTitle) {
    for (int32_t i = 0; i < rules.Count(); i++) {
        const AutoCloseRule& rule = rules[i];
        if ((rule.phases & phase) == 0) continue;
        if (CloseRuleMatches(rule, windowClass, windowTitle)) return &rule;
    }
    return nullptr;
}
