// The built-in German texts, and the lookup of the built-in languages.
#include "builder/language_texts.h"

#include <strings.h>

namespace {

const LanguageTextEntry kGerman[] = {
    // Hintergrundfenster und Titel.
    {0, "<product>"},
    {65, "<product> Setup"},
    {20, "<product> Setup"},
    {21, "Fehler"},
    // Begrüßung und Sprachwahl.
    {1, "Willkommen bei der Installation von <product>.\r\nBitte schließen Sie alle anderen Programme.\r\n\r\n"
        "Klicken Sie auf Weiter, um fortzufahren, oder auf Abbrechen."},
    {103, "Willkommen"},
    {82, "Bitte wählen Sie die Sprache der Installation:"},
    {94, "Sprache"},
    // Frühere Installationen.
    {2, "<product> ist bereits installiert"},
    {3, "<product> ist bereits in diesem Ordner installiert:"},
    {4, "Diese Version von <product> ist bereits in diesem Ordner installiert:"},
    {5, "Eine ältere Version von <product> ist in diesem Ordner installiert:"},
    {6, "Eine neuere Version von <product> ist bereits in diesem Ordner installiert:"},
    {7, "Möchten Sie sie überschreiben?"},
    {9, "Eine frühere Version von <product> muss deinstalliert werden, bevor diese Version installiert "
        "werden kann."},
    {72, "Die installierte Version von <product> ist zu alt für eine direkte Aktualisierung. Trotzdem "
         "fortfahren?"},
    {104, "Deinstallieren"},
    // Prüfungen beim Start.
    {12, "<product> benötigt ein anderes Produkt, das nicht installiert ist:\r\n\r\n%s"},
    {61, "<product> kann nicht unter %s installiert werden."},
    {77, "Sie benötigen Administratorrechte, um <product> zu installieren."},
    {78, "Es wird empfohlen, <product> mit Administratorrechten zu installieren. Trotzdem fortfahren?"},
    {81, "<product> ist ein 64-Bit-Programm und benötigt eine 64-Bit-Version von Windows."},
    {91, "Eine andere Installation läuft bereits. Bitte warten Sie, bis sie beendet ist, und versuchen "
         "Sie es dann erneut."},
    // Unversehrtheit des Installationsprogramms.
    {13, "Dieses Installationsprogramm ist beschädigt. Meist liegt das an einem fehlerhaften Download, "
         "es kann aber auch von einem Virus auf Ihrem Computer verursacht sein. Die Installation kann "
         "nicht fortgesetzt werden.\r\n\r\nLöschen Sie das beschädigte Installationsprogramm und laden "
         "Sie es erneut herunter. Besteht das Problem weiter, prüfen Sie Ihr System auf Viren.\r\n\r\n"
         "Fehlercode: %d"},
    // Lizenz und Liesmich.
    {44, "Lizenzvertrag"},
    {45, "Ich stimme zu"},
    {46, "Ich lehne ab"},
    {47, "Bitte lesen Sie den folgenden Lizenzvertrag. Sie müssen ihm zustimmen, um <product> zu "
         "installieren."},
    {50, "Liesmich"},
    {51, "Bitte lesen Sie die folgenden Hinweise, bevor Sie fortfahren."},
    {63, ""},
    {64, ""},
    // Installationsordner und seine Prüfungen.
    {11, "Wählen Sie den Ordner, in den <product> installiert werden soll."},
    {24, "Installationsordner"},
    {52, "Durchsuchen..."},
    {92, "Benötigter Speicherplatz:"},
    {93, "Verfügbarer Speicherplatz:"},
    {14, "Der Installationsordner muss ein vollständiger Pfad sein, etwa C:\\Programme\\<product>:"},
    {16, "Laufwerk %c: existiert nicht. Bitte wählen Sie einen anderen Ordner."},
    {17, "Bitte wählen Sie einen Ordner, nicht das Stammverzeichnis eines Laufwerks."},
    {18, "<product> kann nicht direkt in \"%s\" installiert werden. Bitte wählen Sie einen Ordner darin."},
    {19, "<product> benötigt %u Bytes auf Laufwerk %c:, aber nur %u Bytes sind frei. Trotzdem "
         "installieren?"},
    {22, "Der Ordner \"%s\" existiert bereits. <product> darin installieren?"},
    {23, "Der Ordner \"%s\" existiert noch nicht und wird angelegt. Fortfahren?"},
    {25, "Der Ordner konnte nicht angelegt werden:"},
    {66, "<product> kann nicht auf einem Netzlaufwerk installiert werden. Bitte wählen Sie einen lokalen "
         "Ordner."},
    {73, "In den Ordner \"%s\" kann nicht geschrieben werden. Bitte wählen Sie einen anderen Ordner."},
    {96, "<product> kann nicht auf Laufwerk %c: installiert werden. Bitte wählen Sie einen Ordner auf "
         "einer Festplatte."},
    // Startmenü-Ordner.
    {88, "Wählen Sie den Startmenü-Ordner für die Verknüpfungen von <product>."},
    {89, "Startmenü-Ordner"},
    {90, "Installieren"},
    // Schaltflächen.
    {48, "Weiter >"},
    {49, "Abbrechen"},
    {79, "Ja"},
    {80, "Nein"},
    {95, "Fertig stellen"},
    {100, "Wiederholen"},
    // Fortschritt, Datenträger und Statuszeilen.
    {39, "Bitte warten Sie, während <product> installiert wird."},
    {54, "Dateien werden installiert..."},
    {62, "Installationsdaten werden geprüft..."},
    {29, "Installationsdaten werden gelesen..."},
    {32, "Verknüpfungen werden angelegt..."},
    {8, "<product> wird installiert..."},
    {97, "Wiederherstellungspunkt wird erstellt..."},
    {36, "Die Installation wird abgeschlossen..."},
    {26, "Bitte legen Sie Datenträger %d in Laufwerk %c: ein und klicken Sie auf OK."},
    {27, "Nächster Datenträger"},
    {30, "Das ist nicht der richtige Datenträger."},
    {28, "Möchten Sie die Installation von <product> wirklich abbrechen?"},
    {98, "Die Installation von <product> wurde abgebrochen."},
    // Fehler beim Installieren.
    {31, "Konnte nicht geschrieben werden:"},
    // Verknüpfungen.
    {33, "<product> deinstallieren"},
    {38, "%s"},
    {86, "<product> Installationsprotokoll"},
    // Ende der Installation.
    {37, "Windows muss neu gestartet werden, um die Installation von <product> abzuschließen. Jetzt neu "
         "starten?"},
    {40, "Die Installation von <product> wurde mit Fehlern beendet. Einzelheiten stehen in der "
         "Protokolldatei\r\n%s\r\n\r\nMöchten Sie sie jetzt ansehen?"},
    {41, "Installation unvollständig"},
    {42, "<product> wurde erfolgreich installiert."},
    {43, "Installation abgeschlossen."},
    {83, "Dokumentation öffnen"},
    {84, "<product> starten"},
    {85, "Installationsprotokoll anzeigen"},
    {87, "Zweites Dokument öffnen"},
    // Deinstallation.
    {55, "<product> deinstallieren"},
    {53, "Möchten Sie <product> und alle zugehörigen Komponenten wirklich entfernen?"},
    {71, "Bitte warten Sie, während <product> entfernt wird."},
    {70, "Deinstallation wird vorbereitet..."},
    {67, "Schriftarten werden entfernt..."},
    {68, "Dateien werden entfernt..."},
    {69, "Registrierungseinträge werden entfernt..."},
    {56, "Möchten Sie die Schriftart \"%s\" entfernen?"},
    {57, "Schriftart entfernen"},
    {59, "Die gemeinsam genutzte Datei\r\n%s\r\nwird von keinem Programm mehr verwendet. Möchten Sie sie "
         "entfernen?"},
    {35, "Gemeinsame Datei entfernen"},
    {58, "Konnte nicht gelöscht werden:"},
    {10, "<product> wurde deinstalliert, aber einige Elemente konnten nicht entfernt werden:\r\n\r\n%s"},
    {34, "<product> wurde von Ihrem Computer entfernt."},
    {15, "Deinstallation abgeschlossen"},
    {74, "Windows muss neu gestartet werden, um das Entfernen von <product> abzuschließen. Jetzt neu "
         "starten?"},
    {99, "Bitte schließen Sie %s und klicken Sie dann auf Wiederholen."},
    {101, "Das Entfernen von <product> wurde abgebrochen."},
};

}  // namespace

const BuiltInLanguage& GermanLanguage()
{
    static const BuiltInLanguage language = {"Deutsch", "de", 1252, kGerman,
                                             sizeof(kGerman) / sizeof(kGerman[0])};
    return language;
}

const BuiltInLanguage* FindBuiltInLanguage(const std::string& name)
{
    const BuiltInLanguage* all[] = {&EnglishLanguage(), &GermanLanguage()};
    for (const BuiltInLanguage* language : all) {
        if (strcasecmp(name.c_str(), language->name) == 0 || strcasecmp(name.c_str(), language->code) == 0)
            return language;
    }
    if (strcasecmp(name.c_str(), "German") == 0)
        return &GermanLanguage();
    return nullptr;
}

const char* BuiltInText(const BuiltInLanguage& language, int id)
{
    for (int i = 0; i < language.count; ++i)
        if (language.texts[i].id == id)
            return language.texts[i].text;
    return nullptr;
}
