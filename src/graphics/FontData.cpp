/*
 * Fills a font's layers, character map and definitions from a descriptor file, or from a plain
 * widths file that goes with a single picture. Load runs the inherited parser, which calls
 * HandleCommand once per command; a handler checks the parameter count, then the types, and only
 * then changes the layer it found by name. Commands depend on their order, since a layer, an image
 * or a definition must exist before another command uses it. Failures pass through Error, which
 * shows the message and returns false. Both loaders refuse to run once mInitialized is set.
 */
#include "graphics/FontData.h"

#include "app/OrvoAppBase.h"
#include "app/Paths.h"
#include "app/Strings.h"
#include "graphics/DDImage.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Orvo {

namespace {

const char* const kTypeError = "Invalid Paramater Type";
const char* const kCountError = "Invalid Number of Parameters";
const char* const kSizeMismatch = "List Size Mismatch";

// The cast is unchecked, so the caller must already know that the element is not a list.
const std::string& TextOf(const DataElement* element)
{
    return static_cast<const SingleDataElement*>(element)->mString;
}

// Missing means no digit was found; OutOfRange means digits were consumed but the value does not
// fit an int. The output is written only for Read.
enum class NumberRead { Read, Missing, OutOfRange };

// One decimal integer as "%d" reads it (blanks, a sign, digits), except that a number that does
// not fit an int is told apart instead of being undefined.
NumberRead ReadDecimal(std::FILE* f, int& out)
{
    int c = std::getc(f);
    while (c == ' ' || (c >= '\t' && c <= '\r'))
        c = std::getc(f);
    const bool negative = c == '-';
    if (c == '-' || c == '+')
        c = std::getc(f);
    // The byte that is not a digit goes back to the stream, so a glyph letter standing where a
    // number was optional can still be read as a letter.
    if (c < '0' || c > '9') {
        if (c != EOF)
            std::ungetc(c, f);
        return NumberRead::Missing;
    }
    // The negative side reaches one further: -2147483648 is accepted while 2147483648 is
    // OutOfRange.
    const int64_t limit = negative ? -int64_t(INT_MIN) : int64_t(INT_MAX);
    int64_t value = 0;
    bool tooLarge = false;
    for (; c >= '0' && c <= '9'; c = std::getc(f)) {
        // Adding stops once the limit is passed, so value cannot overflow 64 bits however long the
        // number is. The remaining digits are still consumed, leaving the stream after the number.
        if (!tooLarge)
            value = value * 10 + (c - '0');
        tooLarge = tooLarge || value > limit;
    }
    if (c != EOF)
        std::ungetc(c, f);
    if (tooLarge)
        return NumberRead::OutOfRange;
    out = int(negative ? -value : value);
    return NumberRead::Read;
}

} // namespace

FontData::FontData()
{
    // Each character starts out mapped to itself.
    for (int i = 0; i < 256; ++i)
        mCharMap[i] = uint8_t(i);
}

FontData::~FontData() = default;

// Drops one reference and destroys the object with the last one, so it must live on the heap and
// the caller must not touch it afterwards.
void FontData::Release()
{
    if (--mRefCount <= 0)
        delete this;
}

// The return value tells only whether a load was attempted; whether the descriptor was read
// without error is in mInitialized. The error header and source file are set before parsing
// because commands use them while the load runs.
bool FontData::Load(OrvoAppBase* app, const std::string& file)
{
    if (mInitialized)
        return false;
    mApp = app;
    mCurrentLine.clear();
    mFontErrorHeader = "Font Descriptor Error in " + file + "\r\n";
    mSourceFile = file;
    mInitialized = LoadDescriptor(file);
    return true;
}

// The file holds an optional pair of numbers, space width and ascent, then a letter and a width
// for each glyph, in the order the glyphs stand in the picture from left to right. With 4 10 A 7 B
// 5 the space is 4 wide, the ascent 10, A covers x 0 to 6 and B x 7 to 11, so the picture must be
// at least 12 wide and 10 high.
bool FontData::LoadFromWidthsFile(Image* image, const std::string& file)
{
    if (mInitialized)
        return false;
    FontLayer* layer = AddLayer("", nullptr);
    // An image of another type gives null and sizes of 0, after which any glyph with a positive
    // width is refused.
    MemoryImage* picture = dynamic_cast<MemoryImage*>(image);
    layer->mImage = picture;
    int imageWidth = picture ? picture->mWidth : 0;
    int imageHeight = picture ? picture->mHeight : 0;
    layer->mDefaultHeight = imageHeight;
    layer->mAscent = imageHeight;

    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f)
        return false;
    mSourceFile = file;
    int spaceWidth = 0;
    int ascent = layer->mAscent;
    NumberRead spaceRead = ReadDecimal(f, spaceWidth);
    // The ascent is looked for only after a space width, and the two take effect only as a pair;
    // otherwise the ascent stays at the picture's height.
    NumberRead ascentRead = spaceRead == NumberRead::Read ? ReadDecimal(f, ascent) : NumberRead::Missing;
    if (spaceRead == NumberRead::OutOfRange || ascentRead == NumberRead::OutOfRange) {
        std::fclose(f);
        return false;
    }
    if (ascentRead == NumberRead::Read) {
        // The space measures the picture as every glyph does, and the ascent lies within its
        // height: larger values would carry text positions past what an int holds.
        if (spaceWidth < 0 || spaceWidth > imageWidth || ascent < 0 || ascent > imageHeight) {
            std::fclose(f);
            return false;
        }
        layer->mCharData[uint8_t(' ')].mWidth = spaceWidth;
        layer->mAscent = ascent;
    }

    int x = 0;
    for (;;) {
        char letter[2] = {};
        int width = 0;
        // Reads one character that is not white space, plus the terminator, hence the array of
        // two. A space can therefore never be listed as a glyph, which is why its width comes at
        // the head of the file.
        if (std::fscanf(f, "%1s", letter) < 1)
            break;
        // A glyph without a width, with a negative one, or running past the picture would
        // make a rectangle outside it: the file is not one we can use.
        if (ReadDecimal(f, width) != NumberRead::Read || width < 0 || int64_t(x) + width > imageWidth) {
            std::fclose(f);
            return false;
        }
        // The cast to uint8_t keeps characters above 127 from becoming negative indexes where char
        // is signed.
        FontLayerChar& ch = layer->mCharData[uint8_t(letter[0])];
        ch.mImageRect = Rect(x, 0, width, imageHeight);
        ch.mWidth = width;
        x += width;
    }

    // A letter without a width borrows its other case, if that has one. A font with only capitals
    // thus maps a to A, while a letter present in both cases keeps its own glyph.
    for (int c = 'A'; c <= 'Z'; ++c) {
        int lower = c - 'A' + 'a';
        if (layer->mCharData[c].mWidth == 0 && layer->mCharData[lower].mWidth != 0)
            mCharMap[c] = uint8_t(lower);
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        int upper = c - 'a' + 'A';
        if (layer->mCharData[c].mWidth == 0 && layer->mCharData[upper].mWidth != 0)
            mCharMap[c] = uint8_t(upper);
    }
    mInitialized = true;
    std::fclose(f);
    return true;
}

// Appends an empty layer or a copy of source and registers it by name. GetLayer searches in upper
// case, so the name must be passed that way. If the name is taken, the error is reported and the
// name keeps its earlier layer, while the new one stays in the list and is returned.
FontLayer* FontData::AddLayer(const std::string& name, const FontLayer* source)
{
    // Built in place: a layer holds every character's kerning table, tens of kilobytes.
    if (source)
        mFontLayerList.push_back(*source);
    else
        mFontLayerList.emplace_back(this);
    // The map keeps this pointer, so mFontLayerList must be a container whose elements stay in
    // place as it grows.
    FontLayer* layer = &mFontLayerList.back();
    if (!mFontLayerMap.insert(std::make_pair(name, layer)).second)
        Error("Layer Already Exists");
    return layer;
}

// Finds a layer by its word, ignoring case. A list gives false without a message, since the
// calling command reports the type error; an unknown name is reported here. On failure the output
// is null.
bool FontData::GetLayer(const DataElement* name, FontLayer** out)
{
    *out = nullptr;
    if (name->mIsList)
        return false;
    auto it = mFontLayerMap.find(ToUpper(TextOf(name)));
    if (it == mFontLayerMap.end())
        return Error("Undefined Layer");
    *out = it->second;
    return true;
}

bool FontData::Error(const std::string& text)
{
    if (mApp) {
        std::string message = mFontErrorHeader + text;
        if (!mCurrentLine.empty())
            message += " on Line " + FormatString("%d:\r\n\r\n", mCurrentLineNum) + mCurrentLine;
        mApp->ShowFatalError(message);
    }
    return false;
}

// Accepts a list of exactly four fractions or one packed integer. Fractions are scaled by 255 and
// cut to whole numbers, so (1, 0.5, 0, 1) gives 255, 127, 0, 255.
bool FontData::DataToColor(const DataElement* element, Color* out)
{
    if (element->mIsList) {
        std::vector<double> values;
        if (!DataToDoubleVector(element, &values) || values.size() != 4)
            return false;
        auto channel = [](double value) {
            double scaled = value * 255;
            // Held within int; a value outside 0..1 is the file's business, not undefined behaviour.
            return scaled >= 2147483647.0 ? 2147483647 : scaled <= -2147483648.0 ? -2147483647 - 1 : int(scaled);
        };
        *out = Color(channel(values[0]), channel(values[1]), channel(values[2]), channel(values[3]));
        return true;
    }
    // A single value is converted directly, so a defined name does not work here, whereas the list
    // form resolves names.
    int packed = 0;
    if (!StringToInt(TextOf(element), packed))
        return false;
    *out = Color(packed);
    return true;
}

// Takes a number written in place only; unlike DataToInt it looks up no definitions and strips no
// quotes.
bool FontData::DataToPlainInt(const DataElement* element, int* out)
{
    *out = 0;
    return !element->mIsList && StringToInt(TextOf(element), *out);
}

// Does not check that each string is one character long; the commands do so entry by entry.
bool FontData::DataToChars(const DataElement* element, std::vector<std::string>* out)
{
    return DataToStringVector(element, out);
}

bool FontData::HandleCommand(ListDataElement& params)
{
    // ParseDescriptorLine guarantees that the first element exists and is a word. It is the
    // command itself, so count leaves it out and parameters start at index 1.
    const std::vector<DataElement*>& p = params.mElementVector;
    std::string command = ToUpper(TextOf(p[0]));
    size_t count = p.size() - 1;

    auto needCount = [&](size_t n) { return count == n; };
    auto layerAt = [&](size_t i, FontLayer** layer) { return GetLayer(p[i], layer); };

    // Commands that set one int of a layer.
    struct LayerInt {
        const char* name;
        int FontLayer::*field;
    };
    // Each command is paired with the member it sets, so a further plain int setting needs only
    // one more row.
    static const LayerInt kLayerInts[] = {
        {"LAYERSETPOINTSIZE", &FontLayer::mPointSize},
        {"LAYERSETHEIGHT", &FontLayer::mHeight},
        {"LAYERSETASCENT", &FontLayer::mAscent},
        {"LAYERSETASCENTPADDING", &FontLayer::mAscentPadding},
        {"LAYERSETLINESPACINGOFFSET", &FontLayer::mLineSpacingOffset},
        {"LAYERSETSPACING", &FontLayer::mSpacing},
        {"LAYERSETBASEORDER", &FontLayer::mBaseOrder},
    };
    for (const LayerInt& entry : kLayerInts) {
        if (command != entry.name)
            continue;
        // The count must be checked before p[1] and p[2] are touched, as indexing past the vector
        // is undefined. The other commands follow the same order.
        if (!needCount(2))
            return Error(kCountError);
        FontLayer* layer = nullptr;
        int value = 0;
        if (!layerAt(1, &layer) || !DataToPlainInt(p[2], &value))
            return Error(kTypeError);
        layer->*entry.field = value;
        return true;
    }

    if (command == "DEFINE") {
        if (!needCount(2))
            return Error(kCountError);
        // A name that looks like a literal could not be reached from a list, because
        // DereferenceList tests for literals before it looks up names.
        if (p[1]->mIsList || IsImmediateValue(TextOf(p[1])))
            return Error(kTypeError);
        std::string name = ToUpper(TextOf(p[1]));
        auto old = mDefineMap.find(name);
        // The old entry is erased as well as deleted, since the code below can look up names or
        // return early and must not meet a dangling pointer. The new value therefore cannot refer
        // to the old one of the same name.
        if (old != mDefineMap.end()) {
            delete old->second;
            mDefineMap.erase(old);
        }
        // A list is stored with its names already resolved, so redefining one of them later does
        // not alter it. A defined word stores a copy of its definition, and any other word or
        // literal is stored as written.
        DataElement* value = nullptr;
        if (p[2]->mIsList) {
            ListDataElement* list = new ListDataElement;
            if (!DereferenceList(*static_cast<ListDataElement*>(p[2]), list)) {
                delete list;
                return false;
            }
            value = list;
        } else if (DataElement* definition = Dereference(TextOf(p[2]))) {
            value = definition->Duplicate();
        } else {
            value = p[2]->Duplicate();
        }
        mDefineMap[name] = value;
        return true;
    }

    // Defines a list of rectangles lying side by side, in the form LAYERSETIMAGEMAP takes. From
    // (10, 0, 100, 12) and widths (5, 7) come (10, 0, 5, 12) and (15, 0, 7, 12); the third number
    // of the first list does not limit the row.
    if (command == "CREATEHORZSPANRECTLIST") {
        if (!needCount(3))
            return Error(kCountError);
        std::vector<int> rect;
        std::vector<int> widths;
        if (p[1]->mIsList || !DataToIntVector(p[2], &rect) || rect.size() != 4 || !DataToIntVector(p[3], &widths))
            return Error(kTypeError);
        std::string name = ToUpper(TextOf(p[1]));
        ListDataElement* list = new ListDataElement;
        // Kept in 64 bits so that summing the widths cannot overflow an int.
        int64_t x = rect[0];
        for (int width : widths) {
            ListDataElement* entry = new ListDataElement;
            for (int64_t value : {x, int64_t(rect[1]), int64_t(width), int64_t(rect[3])})
                entry->mElementVector.push_back(new SingleDataElement(FormatString("%d", int(value))));
            list->mElementVector.push_back(entry);
            x += width;
        }
        // The new list is complete before the old one is deleted, so the parameters may use the
        // name being redefined. No erase is needed because the entry is overwritten at once.
        auto old = mDefineMap.find(name);
        if (old != mDefineMap.end())
            delete old->second;
        mDefineMap[name] = list;
        return true;
    }

    if (command == "SETDEFAULTPOINTSIZE") {
        if (!needCount(1))
            return Error(kCountError);
        if (!DataToPlainInt(p[1], &mDefaultPointSize))
            return Error(kTypeError);
        return true;
    }

    if (command == "SETCHARMAP") {
        if (!needCount(2))
            return Error(kCountError);
        std::vector<std::string> from;
        std::vector<std::string> to;
        if (!DataToStringVector(p[1], &from) || !DataToStringVector(p[2], &to))
            return Error(kTypeError);
        if (from.size() != to.size())
            return Error(kSizeMismatch);
        // A bad pair is skipped and the rest still applied; a single type error follows at the
        // end, which also ends the load. The per-character commands below work the same way.
        bool bad = false;
        for (size_t i = 0; i < from.size(); ++i) {
            if (from[i].size() != 1 || to[i].size() != 1) {
                bad = true;
                continue;
            }
            mCharMap[uint8_t(from[i][0])] = uint8_t(to[i][0]);
        }
        return bad ? Error(kTypeError) : true;
    }

    if (command == "CREATELAYER") {
        if (!needCount(1))
            return Error(kCountError);
        if (p[1]->mIsList)
            return Error(kTypeError);
        AddLayer(ToUpper(TextOf(p[1])), nullptr);
        return true;
    }

    // The new name comes first and the source second; the source must already have been created.
    if (command == "CREATELAYERFROM") {
        if (!needCount(2))
            return Error(kCountError);
        FontLayer* source = nullptr;
        if (p[1]->mIsList || !layerAt(2, &source))
            return Error(kTypeError);
        AddLayer(ToUpper(TextOf(p[1])), source);
        return true;
    }

    if (command == "LAYERREQUIRETAGS" || command == "LAYEREXCLUDETAGS") {
        if (!needCount(2))
            return Error(kCountError);
        FontLayer* layer = nullptr;
        std::vector<std::string> tags;
        if (!layerAt(1, &layer) || !DataToStringVector(p[2], &tags))
            return Error(kTypeError);
        // Tags are added to those already there, so repeating the command extends the list. They
        // are stored in upper case.
        std::vector<std::string>& target = command == "LAYERREQUIRETAGS" ? layer->mRequiredTags : layer->mExcludedTags;
        for (const std::string& tag : tags)
            target.push_back(ToUpper(tag));
        return true;
    }

    if (command == "LAYERPOINTRANGE") {
        if (!needCount(3))
            return Error(kCountError);
        FontLayer* layer = nullptr;
        int minimum = 0;
        int maximum = 0;
        // Both limits are read before either is stored, so a bad number leaves the layer's range
        // as it was.
        if (!layerAt(1, &layer) || !DataToPlainInt(p[2], &minimum) || !DataToPlainInt(p[3], &maximum))
            return Error(kTypeError);
        layer->mMinPointSize = minimum;
        layer->mMaxPointSize = maximum;
        return true;
    }

    if (command == "LAYERSETIMAGE") {
        if (!needCount(2))
            return Error(kCountError);
        FontLayer* layer = nullptr;
        std::string file;
        if (!layerAt(1, &layer) || !DataToString(p[2], &file))
            return Error(kTypeError);
        // A relative image path is resolved from the descriptor's own directory, which is why Load
        // sets mSourceFile before parsing.
        std::string path = ResolvePath(file, GetFileDir(mSourceFile));
        bool isNew = false;
        SharedImageHandle image;
        // The result is dropped here; only the text fetched after a failed load goes into the
        // message.
        if (mApp)
            mApp->TakeImageLoadFailure();
        // Adopts the reference the application took for us.
        image.mEntry = mApp ? mApp->GetSharedImage(path, "", &isNew) : nullptr;
        DDImage* picture = image.GetDDImage();
        if (!picture) {
            const std::string reason = mApp ? mApp->TakeImageLoadFailure() : std::string();
            return Error(reason.empty() ? "Failed to Load Image" : "Failed to Load Image (" + reason + ")");
        }
        // Only an image first loaded by this call is converted; one that was already shared is
        // left as it is for its other users.
        if (isNew)
            picture->Palletize();
        layer->mImage = image;
        return true;
    }

    if (command == "LAYERSETDRAWMODE") {
        if (!needCount(2))
            return Error(kCountError);
        FontLayer* layer = nullptr;
        int mode = 0;
        // Only DrawMode::Normal and DrawMode::Additive are accepted; Multiply is refused as a type
        // error.
        if (!layerAt(1, &layer) || !DataToPlainInt(p[2], &mode) || (mode != 0 && mode != 1))
            return Error(kTypeError);
        layer->mDrawMode = mode;
        return true;
    }

    if (command == "LAYERSETCOLORMULT" || command == "LAYERSETCOLORADD") {
        if (!needCount(2))
            return Error(kCountError);
        FontLayer* layer = nullptr;
        Color color;
        if (!layerAt(1, &layer) || !DataToColor(p[2], &color))
            return Error(kTypeError);
        (command == "LAYERSETCOLORMULT" ? layer->mColorMult : layer->mColorAdd) = color;
        return true;
    }

    if (command == "LAYERSETOFFSET") {
        if (!needCount(2))
            return Error(kCountError);
        FontLayer* layer = nullptr;
        std::vector<int> offset;
        if (!layerAt(1, &layer) || !DataToIntVector(p[2], &offset) || offset.size() != 2)
            return Error(kTypeError);
        layer->mOffset = Point(offset[0], offset[1]);
        return true;
    }

    // Per-character commands: chars paired with ints.
    if (command == "LAYERSETCHARWIDTHS" || command == "LAYERSETCHARORDERS") {
        if (!needCount(3))
            return Error(kCountError);
        FontLayer* layer = nullptr;
        std::vector<std::string> chars;
        std::vector<int> values;
        if (!layerAt(1, &layer) || !DataToChars(p[2], &chars) || !DataToIntVector(p[3], &values))
            return Error(kTypeError);
        if (chars.size() != values.size())
            return Error(kSizeMismatch);
        // The two commands differ only in the member they write, so it is chosen once before the
        // loop.
        int FontLayerChar::*field = command == "LAYERSETCHARWIDTHS" ? &FontLayerChar::mWidth : &FontLayerChar::mOrder;
        bool bad = false;
        for (size_t i = 0; i < chars.size(); ++i) {
            if (chars[i].size() != 1) {
                bad = true;
                continue;
            }
            layer->mCharData[uint8_t(chars[i][0])].*field = values[i];
        }
        return bad ? Error(kTypeError) : true;
    }

    // Gives characters their rectangles in the layer's picture. LAYERSETIMAGE must come first,
    // because each rectangle is checked against that picture's size.
    if (command == "LAYERSETIMAGEMAP") {
        if (!needCount(3))
            return Error(kCountError);
        FontLayer* layer = nullptr;
        std::vector<std::string> chars;
        ListDataElement rects;
        if (!layerAt(1, &layer) || !DataToChars(p[2], &chars) || !DataToList(p[3], &rects))
            return Error(kTypeError);
        if (rects.mElementVector.size() != chars.size())
            return Error(kSizeMismatch);
        MemoryImage* image = layer->mImage.GetImage();
        if (!image)
            return Error("Layer image not set");
        bool bad = false;
        for (size_t i = 0; i < chars.size(); ++i) {
            // The sums below are made in 64 bits so that huge values cannot wrap round and pass.
            // In a picture 100 wide, x 90 with width 10 fits and width 11 does not. A rectangle
            // outside returns at once: earlier characters keep their new rectangles, and the
            // default height is not updated.
            std::vector<int> r;
            if (chars[i].size() != 1 || !DataToIntVector(rects.mElementVector[i], &r) || r.size() != 4) {
                bad = true;
                continue;
            }
            // Negative sizes count as outside too: they would reach outside the picture when drawn.
            if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || int64_t(r[0]) + r[2] > image->mWidth ||
                int64_t(r[1]) + r[3] > image->mHeight)
                return Error("Image rectangle out of bounds");
            layer->mCharData[uint8_t(chars[i][0])].mImageRect = Rect(r[0], r[1], r[2], r[3]);
        }
        // Takes the lowest bottom edge over the layer's whole character table, not just the
        // characters named here: height 12 with a y offset of 3 counts as 15. Character offsets
        // set afterwards do not change it until this command runs again.
        int defaultHeight = 0;
        for (const FontLayerChar& ch : layer->mCharData)
            defaultHeight = std::max(defaultHeight, ch.mImageRect.mHeight + ch.mOffset.mY);
        layer->mDefaultHeight = defaultHeight;
        return bad ? Error(kTypeError) : true;
    }

    if (command == "LAYERSETCHAROFFSETS") {
        if (!needCount(3))
            return Error(kCountError);
        FontLayer* layer = nullptr;
        std::vector<std::string> chars;
        ListDataElement points;
        if (!layerAt(1, &layer) || !DataToChars(p[2], &chars) || !DataToList(p[3], &points))
            return Error(kTypeError);
        if (points.mElementVector.size() != chars.size())
            return Error(kSizeMismatch);
        bool bad = false;
        for (size_t i = 0; i < chars.size(); ++i) {
            std::vector<int> point;
            if (chars[i].size() != 1 || !DataToIntVector(points.mElementVector[i], &point) || point.size() != 2) {
                bad = true;
                continue;
            }
            layer->mCharData[uint8_t(chars[i][0])].mOffset = Point(point[0], point[1]);
        }
        return bad ? Error(kTypeError) : true;
    }

    // Each pair is a string of two characters: 'AV' with -2 stores -2 for V in A's table, so the
    // order of the letters matters. Amounts are kept in a signed byte, which holds -128 to 127.
    if (command == "LAYERSETKERNINGPAIRS") {
        if (!needCount(3))
            return Error(kCountError);
        FontLayer* layer = nullptr;
        std::vector<std::string> pairs;
        std::vector<int> amounts;
        if (!layerAt(1, &layer) || !DataToStringVector(p[2], &pairs) || !DataToIntVector(p[3], &amounts))
            return Error(kTypeError);
        if (pairs.size() != amounts.size())
            return Error(kSizeMismatch);
        bool bad = false;
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (pairs[i].size() != 2) {
                bad = true;
                continue;
            }
            layer->mCharData[uint8_t(pairs[i][0])].mKerningOffsets[uint8_t(pairs[i][1])] = int8_t(amounts[i]);
        }
        return bad ? Error(kTypeError) : true;
    }

    // An unrecognised word ends the load, so a misspelt command is reported instead of being
    // skipped.
    return Error("Unknown Command");
}

} // namespace Orvo
