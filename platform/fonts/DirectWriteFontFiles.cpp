// Finding installed faces and their files through DirectWrite's system font collection.
#include "platform/fonts/DirectWriteFontFiles.h"

#include <QFontDatabase>

#include <dwrite_1.h>
#include <dwrite_2.h>
#include <windows.h>

#include <vector>

namespace pomira {

namespace {

using Microsoft::WRL::ComPtr;

// Looks up installed fonts in DirectWrite's system collection and turns a chosen one into a
// MatchedFace with its family name, file and index. The one instance from system() holds the
// collection; find and allFamilies read it and yield fonts, which the static methods then examine
// without it. Failed DirectWrite calls end in a null font, an empty string or false, not in an
// exception.
std::wstring wide(const QString& text) { return text.toStdWString(); }

QString localizedString(IDWriteLocalizedStrings* strings, UINT32 index)
{
    UINT32 length = 0;
    if (FAILED(strings->GetStringLength(index, &length)))
        return {};
    // The length leaves out the terminator but GetString writes one: "Arial" has length 5, needs a
    // buffer of 6 and is cut back to 5.
    std::wstring text(length + 1, L'\0');
    if (FAILED(strings->GetString(index, text.data(), length + 1)))
        return {};
    text.resize(length);
    return QString::fromStdWString(text);
}

// The family's name in the user's language, else in English, else its first; of those, the first
// that Qt's font database knows (on Windows it lists the user's names, an offscreen one English).
QString preferredName(IDWriteLocalizedStrings* names)
{
    std::vector<UINT32> order;
    wchar_t user[LOCALE_NAME_MAX_LENGTH] = {};
    UINT32 index = 0;
    BOOL exists = FALSE;
    // The lookup can succeed without finding the locale, so the index counts only when exists is
    // set as well.
    if (::GetUserDefaultLocaleName(user, LOCALE_NAME_MAX_LENGTH) > 0 && SUCCEEDED(names->FindLocaleName(user, &index, &exists)) && exists)
        order.push_back(index);
    if (SUCCEEDED(names->FindLocaleName(L"en-us", &index, &exists)) && exists)
        order.push_back(index);
    // Keeps the list from being empty, so front() below has a value; index 0 may then stand in it
    // twice, which only repeats a check.
    order.push_back(0);
    for (UINT32 i : order) {
        const QString name = localizedString(names, i);
        if (QFontDatabase::hasFamily(name))
            return name;
    }
    // Qt knows none of the names, so the most preferred one is used: the user's language, else
    // English, else the first.
    return localizedString(names, order.front());
}

DWRITE_FONT_WEIGHT weightOf(bool bold) { return bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL; }
DWRITE_FONT_STYLE styleOf(bool italic) { return italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL; }

// The path of the first file of `face`, when a local file holds it.
QString filePath(IDWriteFontFace* face)
{
    UINT32 count = 1;
    ComPtr<IDWriteFontFile> file;
    if (FAILED(face->GetFiles(&count, file.GetAddressOf())) || !file)
        return {};
    // The key points into data owned by the file object, so file must stay alive until the path
    // has been read.
    const void* key = nullptr;
    UINT32 keySize = 0;
    ComPtr<IDWriteFontFileLoader> loader;
    ComPtr<IDWriteLocalFontFileLoader> local;
    // Only the loader for local files offers this interface; a font from another kind of loader
    // has no path to give and ends here with an empty one.
    if (FAILED(file->GetReferenceKey(&key, &keySize)) || FAILED(file->GetLoader(loader.GetAddressOf())) ||
        FAILED(loader.As(&local)))
        return {};
    UINT32 length = 0;
    if (FAILED(local->GetFilePathLengthFromKey(key, keySize, &length)))
        return {};
    std::wstring path(length + 1, L'\0');
    if (FAILED(local->GetFilePathFromKey(key, keySize, path.data(), length + 1)))
        return {};
    path.resize(length);
    return QString::fromStdWString(path);
}

} // namespace

DirectWriteFontFiles::DirectWriteFontFiles()
{
    // The order matters: if the factory cannot be made, the second call is skipped and the null
    // factory_ is not used. A null fonts_ is what find and allFamilies test for.
    if (FAILED(::DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                     reinterpret_cast<IUnknown**>(factory_.GetAddressOf()))) ||
        FAILED(factory_->GetSystemFontCollection(fonts_.GetAddressOf(), FALSE)))
        fonts_.Reset();
}

const DirectWriteFontFiles& DirectWriteFontFiles::system()
{
    // Built on the first call, once even if several threads arrive together, and shared until the
    // program ends.
    static const DirectWriteFontFiles files;
    return files;
}

DirectWriteFontFiles::Font DirectWriteFontFiles::find(const QString& name, bool bold, bool italic) const
{
    if (!fonts_ || name.isEmpty())
        return {};
    UINT32 index = 0;
    BOOL exists = FALSE;
    if (FAILED(fonts_->FindFamilyName(wide(name).c_str(), &index, &exists)) || !exists)
        return {};
    ComPtr<IDWriteFontFamily> family;
    Font font;
    // The match is the nearest member, not an exact one: a family without a bold member still
    // yields a font when bold is asked for, and describe later tells the two apart.
    if (FAILED(fonts_->GetFontFamily(index, family.GetAddressOf())) ||
        FAILED(family->GetFirstMatchingFont(weightOf(bold), DWRITE_FONT_STRETCH_NORMAL, styleOf(italic),
                                            font.GetAddressOf())))
        return {};
    return font;
}

std::vector<DirectWriteFontFiles::Font> DirectWriteFontFiles::allFamilies(bool bold, bool italic) const
{
    std::vector<Font> all;
    if (!fonts_)
        return all;
    const UINT32 count = fonts_->GetFontFamilyCount();
    all.reserve(count);
    for (UINT32 i = 0; i < count; ++i) {
        ComPtr<IDWriteFontFamily> family;
        Font font;
        // A family that fails is left out, so positions in the result need not equal the
        // collection's indexes.
        if (SUCCEEDED(fonts_->GetFontFamily(i, family.GetAddressOf())) &&
            SUCCEEDED(family->GetFirstMatchingFont(weightOf(bold), DWRITE_FONT_STRETCH_NORMAL, styleOf(italic),
                                                   font.GetAddressOf())))
            all.push_back(std::move(font));
    }
    return all;
}

MatchedFace DirectWriteFontFiles::describe(IDWriteFont* font, bool bold, bool italic)
{
    QString familyName;
    ComPtr<IDWriteFontFamily> family;
    ComPtr<IDWriteLocalizedStrings> names;
    if (SUCCEEDED(font->GetFontFamily(family.GetAddressOf())) && SUCCEEDED(family->GetFamilyNames(names.GetAddressOf())))
        familyName = preferredName(names.Get());
    QString file;
    int index = 0;
    ComPtr<IDWriteFontFace> face;
    // Without a face the file stays empty and the index 0, and faceInFile then reports just the
    // styles asked for.
    if (SUCCEEDED(font->CreateFontFace(face.GetAddressOf()))) {
        file = filePath(face.Get());
        // One file can hold several faces, as a .ttc collection does, so the path alone does not
        // identify the face.
        index = static_cast<int>(face->GetIndex());
    }
    return FaceMatcher::faceInFile(familyName, file, index, bold, italic);
}

bool DirectWriteFontFiles::hasCharacter(IDWriteFont* font, char32_t c)
{
    BOOL exists = FALSE;
    return SUCCEEDED(font->HasCharacter(static_cast<UINT32>(c), &exists)) && exists;
}

bool DirectWriteFontFiles::isMonospaced(IDWriteFont* font)
{
    ComPtr<IDWriteFont1> font1;
    // IsMonospacedFont exists only from IDWriteFont1 on; where the interface is missing, the
    // answer is false and the null pointer is not used.
    return SUCCEEDED(font->QueryInterface(__uuidof(IDWriteFont1), reinterpret_cast<void**>(font1.GetAddressOf()))) &&
           font1->IsMonospacedFont();
}

bool DirectWriteFontFiles::isColour(IDWriteFont* font)
{
    ComPtr<IDWriteFontFace> face;
    ComPtr<IDWriteFontFace2> face2;
    // The colour query belongs to the face, not the font, so a face is created for each call; a
    // failure at either step counts as not coloured.
    return SUCCEEDED(font->CreateFontFace(face.GetAddressOf())) &&
           SUCCEEDED(face.As(&face2)) && face2->IsColorFont();
}

bool DirectWriteFontFiles::writesJapanese(IDWriteFont* font)
{
    // Both are required, so a face with kanji but no kana, or kana but no kanji, does not count.
    return hasCharacter(font, U'あ') && hasCharacter(font, U'漢');
}

} // namespace pomira
