// The face and styles that show a stored font: one answer for the editor, its pages and the font dialog.
#pragma once

#include <QFont>
#include <QString>

#include <span>

struct hb_font_t;

namespace pomira {

struct MatchedFace {
    QString family; // the family as the system's font matching names it (on Windows by the name
                    // Qt lists, the user's language where it lists that)
    QString file;
    int index = 0;
    bool bold = false;   // drawn bold: the file's own weight or a synthetic one
    bool italic = false; // asked for; drawn as the file draws it
    bool fileBold = false; // the file itself is a bold member
    bool fileItalic = false;

    bool syntheticBold() const { return bold && !fileBold; }
};

// match() and the substitutions are the system's: FontconfigFaces on Linux, DirectWriteFontFiles
// on Windows.
class FaceMatcher {
public:
    struct Substitution {
        const char* name;
        const char* family;
    };

    // The installed family that shows a face name the system may not have ("FixedSys",
    // "ＭＳ Ｐゴシック"...); other names are returned unchanged.
    static QString substituteFamily(const QString& name);
    // The em in device pixels of a stored height (pixels at the screen's logical resolution,
    // negative without internal leading) on a device of `dotsPerInch`.
    static double pixelSize(int height, double dotsPerInch);

    // The face that shows a stored font, found by the system's own font matching.
    static MatchedFace match(const QString& name, int charset, bool bold, bool italic);
    // The face at `index` in `file` of `family`, with the styles asked for and those the file declares.
    static MatchedFace faceInFile(const QString& family, const QString& file, int index, bool bold, bool italic);

    // The style the face file itself declares (OS/2 weight class and selection flags, else the
    // head table's style bits): fontconfig's answer only echoes the weight that was asked for.
    static void fileStyle(hb_font_t* font, bool* bold, bool* italic);

    // A Qt font that shows `face` at `pixelSize` (the dialog's sample, the input method).
    static QFont toQFont(const MatchedFace& face, int pixelSize);

private:
    // The stored names this system has no face of, and the installed families that show them.
    static std::span<const Substitution> substitutions();
};

} // namespace pomira
