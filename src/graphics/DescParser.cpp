/*
 * Reads a descriptor file byte by byte, joins bytes into commands and turns each command into a
 * tree of words and lists. LoadDescriptor finds where a command ends and passes its text to
 * ParseDescriptorLine, which tokenises it with ParseToList and hands the tree to the subclass's
 * HandleCommand. From there the subclass calls the DataTo... helpers, which replace names by
 * entries of mDefineMap and convert the results. Tokens keep their quotes until a helper resolves
 * them, because the quotes tell literal text from a name. A false result at any stage ends the
 * load at that command.
 */
#include "graphics/DescParser.h"

#include "app/PakInterface.h"
#include "app/Strings.h"

namespace Orvo {

// Deep copy: each element is duplicated, so the two lists never share a pointer and each can
// delete its own.
ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true)
{
    mElementVector.reserve(other.mElementVector.size());
    for (const DataElement* element : other.mElementVector)
        mElementVector.push_back(element->Duplicate());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    // Without this test Clear would delete the very elements about to be copied. For the same
    // reason other must not be a list held somewhere inside this one.
    if (this == &other)
        return *this;
    Clear();
    for (const DataElement* element : other.mElementVector)
        mElementVector.push_back(element->Duplicate());
    return *this;
}

ListDataElement::~ListDataElement()
{
    Clear();
}

// Deletes the owned elements; nested lists free their own through the virtual destructor. Pointers
// taken from the list earlier are dangling afterwards.
void ListDataElement::Clear()
{
    for (DataElement* element : mElementVector)
        delete element;
    mElementVector.clear();
}

DescParser::~DescParser()
{
    // The map owns its values, so a definition must be heap-allocated and belong to no other list.
    for (auto& entry : mDefineMap)
        delete entry.second;
}

// Always returns false, so that a failing step can report and leave with a single return
// statement.
bool DescParser::Error(const std::string& text)
{
    mError = text;
    return false;
}

// Names are looked up in upper case, so whoever stores a definition must upper-case its key. The
// result stays owned by the map; callers duplicate it to keep it.
DataElement* DescParser::Dereference(const std::string& name)
{
    auto it = mDefineMap.find(ToUpper(name));
    return it == mDefineMap.end() ? nullptr : it->second;
}

bool DescParser::UnableToDereference(const std::string& name)
{
    return Error("Unable to Dereference \"" + name + "\"");
}

// Runs every command of the file in order and stops at the first that fails. A file that cannot be
// opened also gives false, but without a call to Error.
bool DescParser::LoadDescriptor(const std::string& file)
{
    mError.clear();
    mCurrentLineNum = 0;
    int lineNum = 0;

    PakFileHandle* handle = PakOpen(file.c_str(), "r");
    if (!handle)
        return false;

    bool lineStart = true;
    bool indented = false;
    bool commentLine = false;
    bool inSingle = false;
    bool inDouble = false;
    bool pendingBackslash = false;
    bool ok = true;

    // The line number is taken at the first byte of a command, so an error in a command spanning
    // several lines names the line it starts on. lineNum counts newlines passed, hence the + 1.
    auto append = [&](char c) {
        if (mCurrentLine.empty())
            mCurrentLineNum = lineNum + 1;
        mCurrentLine += c;
    };
    // Every byte but a backslash brings a pending backslash along first.
    auto appendByte = [&](char c) {
        if (pendingBackslash) {
            append('\\');
            pendingBackslash = false;
        }
        append(c);
    };
    // Runs the collected text, then resets the whole scan state. The text is cleared only after
    // the command has run, because error reports quote it. Setting lineStart lets blanks, or a #
    // comment, follow a semicolon on the same line.
    auto endCommand = [&]() {
        if (!mCurrentLine.empty() && !ParseDescriptorLine(mCurrentLine))
            ok = false;
        mCurrentLine.clear();
        lineStart = true;
        indented = false;
        commentLine = false;
        inSingle = false;
        inDouble = false;
        pendingBackslash = false;
    };

    // Holds one byte to be handled again after a command was closed in front of it; -1 means none.
    int pushedBack = -1;
    while (ok) {
        int ch;
        if (pushedBack >= 0) {
            ch = pushedBack;
            pushedBack = -1;
        } else {
            if (PakAtEnd(handle))
                break;
            ch = PakGetChar(handle);
            if (ch < 0)
                break;
        }
        char c = static_cast<char>(ch);
        if (c == '\r')
            continue;
        if (c == '\n')
            lineNum++;
        // Blanks at the start of a line are dropped but remembered as indentation, and empty lines
        // vanish. This happens before quotes are looked at, so it also applies to a quoted string
        // that continues on a new line.
        if (lineStart) {
            if (c == ' ' || c == '\t') {
                indented = true;
                continue;
            }
            if (c == '\n')
                continue;
            lineStart = false;
            // In this mode an unindented line begins a new command. The byte just read belongs to
            // that command, so it is pushed back, the old command runs, and the byte comes round
            // again with mCurrentLine empty, which keeps this test from firing twice.
            if ((mCmdSep & CMDSEP_NO_INDENT) && !indented && !mCurrentLine.empty()) {
                pushedBack = static_cast<unsigned char>(c);
                endCommand();
                continue;
            }
            if (c == '#')
                commentLine = true;
        }
        if (c == '\n') {
            indented = false;
            lineStart = true;
            if (commentLine) {
                commentLine = false;
                continue;
            }
            // The newline stays in the text, where ParseToList treats it as a separator, so words
            // on neighbouring lines do not run together.
            appendByte(c);
            continue;
        }
        if (commentLine)
            continue;
        // Inside quotes a backslash is held back until the next byte shows whether it escapes a
        // quote. Backslashes are kept in the text, since ParseToList does the actual unescaping.
        if (c == '\\') {
            if (inSingle || inDouble) {
                if (pendingBackslash) {
                    pendingBackslash = false;
                    append('\\');
                    append('\\');
                } else {
                    pendingBackslash = true;
                }
            } else {
                appendByte(c);
            }
            continue;
        }
        // A quote opens or closes its own kind only when it is not inside the other kind and not
        // escaped, so the semicolon in "it's; fine" does not end the command.
        if (c == '\'' || c == '"') {
            bool& own = c == '\'' ? inSingle : inDouble;
            bool other = c == '\'' ? inDouble : inSingle;
            if (!other && !pendingBackslash)
                own = !own;
            appendByte(c);
            continue;
        }
        if (c == ';' && !inSingle && !inDouble && (mCmdSep & CMDSEP_SEMICOLON)) {
            endCommand();
            continue;
        }
        appendByte(c);
    }
    // The last command needs no separator after it.
    if (ok)
        endCommand();

    mCurrentLine.clear();
    mCurrentLineNum = 0;
    PakClose(handle);
    return ok;
}

// Text without any token succeeds without reaching HandleCommand. Otherwise the first element is
// certain to be a word, so handlers may read it as a SingleDataElement unchecked.
bool DescParser::ParseDescriptorLine(const std::string& text)
{
    ListDataElement params;
    if (!ParseToList(text, &params, false, nullptr))
        return false;
    if (params.mElementVector.empty())
        return true;
    if (params.mElementVector[0]->mIsList)
        return Error("Missing Command");
    return HandleCommand(params);
}

// Splits text into words and lists, calling itself at each opening parenthesis. The nested call
// shares the position, so the outer one resumes just past the closing parenthesis: a (b, c) d
// gives a, a list of b and c, then d. On failure out may hold a partial result, which it still
// owns.
bool DescParser::ParseToList(const std::string& text, ListDataElement* out, bool nested, int* position)
{
    int localPosition = 0;
    int& pos = position ? *position : localPosition;
    bool inSingle = false;
    bool inDouble = false;
    bool escaped = false;
    SingleDataElement* current = nullptr;

    // The token joins the list at its first character, so out owns it even if a later error cuts
    // the parse short; current only borrows it.
    auto appendToToken = [&](char c) {
        if (!current) {
            current = new SingleDataElement;
            out->mElementVector.push_back(current);
        }
        current->mString += c;
    };

    while (pos >= 0 && size_t(pos) < text.size()) {
        char c = text[size_t(pos)];
        pos++;
        // The escaped character is taken literally and its backslash dropped, so an escaped blank
        // or parenthesis becomes part of the word.
        if (escaped) {
            escaped = false;
            appendToToken(c);
            continue;
        }
        if (c == '\\') {
            escaped = true;
            continue;
        }
        if (c == '\'' && !inDouble) {
            inSingle = !inSingle;
            appendToToken(c);
            continue;
        }
        if (c == '"' && !inSingle) {
            inDouble = !inDouble;
            appendToToken(c);
            continue;
        }
        if (inSingle || inDouble) {
            appendToToken(c);
            continue;
        }
        if (c == ')') {
            if (nested)
                return true;
            return Error("Unexpected List End");
        }
        // A parenthesis directly after a word, as in a(b), is an error; a separator must come
        // between them.
        if (c == '(') {
            if (current)
                return Error("Unexpected List Start");
            ListDataElement* list = new ListDataElement;
            if (!ParseToList(text, list, true, &pos)) {
                delete list;
                return false;
            }
            out->mElementVector.push_back(list);
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == ',') {
            current = nullptr;
            continue;
        }
        appendToToken(c);
    }

    if (inSingle)
        return Error("Unterminated Single Quotes");
    if (inDouble)
        return Error("Unterminated Double Quotes");
    if (nested)
        return Error("Unterminated List");
    return true;
}

// Judges by the first character alone: a digit, sign or quote marks a literal, and other words are
// names to look up.
bool DescParser::IsImmediateValue(const std::string& text)
{
    if (text.empty())
        return false;
    char c = text[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '\'' || c == '"';
}

// Drops a quote unless the character before it is the same quote, so a doubled quote yields one:
// 'it''s' becomes it's. Text that does not start with a quote comes back unchanged.
std::string DescParser::Unquote(const std::string& text)
{
    if (text.empty() || (text[0] != '\'' && text[0] != '"'))
        return text;
    char quote = text[0];
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == quote && (i == 0 || text[i - 1] != quote))
            continue;
        result += text[i];
    }
    return result;
}

std::string DescParser::DataElementToString(const DataElement* element)
{
    if (!element)
        return std::string();
    if (!element->mIsList)
        return static_cast<const SingleDataElement*>(element)->mString;
    const ListDataElement* list = static_cast<const ListDataElement*>(element);
    std::string result = "(";
    for (size_t i = 0; i < list->mElementVector.size(); ++i) {
        if (i > 0)
            result += ", ";
        result += DataElementToString(list->mElementVector[i]);
    }
    return result + ")";
}

// Copies source into target with literals unquoted and names replaced by duplicates of their
// definitions, going down into nested lists. Target is cleared first, so it must not be the
// source.
bool DescParser::DereferenceList(const ListDataElement& source, ListDataElement* target)
{
    target->Clear();
    for (const DataElement* element : source.mElementVector) {
        if (element->mIsList) {
            // Added to target before it is filled, so that a failure inside it leaks nothing.
            ListDataElement* list = new ListDataElement;
            target->mElementVector.push_back(list);
            if (!DereferenceList(*static_cast<const ListDataElement*>(element), list))
                return false;
            continue;
        }
        const std::string& text = static_cast<const SingleDataElement*>(element)->mString;
        if (text.empty())
            continue;
        if (text[0] == '\'' || text[0] == '"') {
            target->mElementVector.push_back(new SingleDataElement(Unquote(text)));
        } else if (IsImmediateValue(text)) {
            target->mElementVector.push_back(element->Duplicate());
        } else {
            DataElement* definition = Dereference(text);
            if (!definition)
                return UnableToDereference(text);
            target->mElementVector.push_back(definition->Duplicate());
        }
    }
    return true;
}

// Accepts a list written in place or the name of a defined list. A name that is undefined or
// stands for a single value gives false without calling Error, leaving the report to the caller.
bool DescParser::DataToList(const DataElement* element, ListDataElement* out)
{
    if (element->mIsList)
        return DereferenceList(*static_cast<const ListDataElement*>(element), out);
    DataElement* definition = Dereference(static_cast<const SingleDataElement*>(element)->mString);
    if (!definition || !definition->mIsList)
        return false;
    *out = *static_cast<ListDataElement*>(definition);
    return true;
}

// Unlike in lists, a word without a definition is no error here: it stands for itself.
bool DescParser::DataToString(const DataElement* element, std::string* out)
{
    out->clear();
    if (element->mIsList)
        return false;
    const std::string& text = static_cast<const SingleDataElement*>(element)->mString;
    DataElement* definition = Dereference(text);
    if (definition) {
        if (definition->mIsList)
            return false;
        *out = Unquote(static_cast<SingleDataElement*>(definition)->mString);
        return true;
    }
    *out = Unquote(text);
    return true;
}

bool DescParser::DataToInt(const DataElement* element, int* out)
{
    *out = 0;
    std::string text;
    if (!DataToString(element, &text))
        return false;
    return StringToInt(text, *out);
}

// Yields a flat list of strings; a nested list makes it fail and leaves out empty.
bool DescParser::DataToStringVector(const DataElement* element, std::vector<std::string>* out)
{
    out->clear();
    ListDataElement resolved;
    if (element->mIsList) {
        if (!DereferenceList(*static_cast<const ListDataElement*>(element), &resolved))
            return false;
    } else {
        const std::string& name = static_cast<const SingleDataElement*>(element)->mString;
        DataElement* definition = Dereference(name);
        if (!definition)
            return UnableToDereference(name);
        if (!definition->mIsList)
            return false;
        resolved = *static_cast<ListDataElement*>(definition);
    }
    for (const DataElement* entry : resolved.mElementVector) {
        if (entry->mIsList) {
            out->clear();
            return false;
        }
        out->push_back(static_cast<const SingleDataElement*>(entry)->mString);
    }
    return true;
}

// On a text that is not a number the values read before it stay in out, so out is meaningful only
// when the result is true.
bool DescParser::DataToIntVector(const DataElement* element, std::vector<int>* out)
{
    out->clear();
    std::vector<std::string> texts;
    if (!DataToStringVector(element, &texts))
        return false;
    for (const std::string& text : texts) {
        int value = 0;
        if (!StringToInt(text, value))
            return false;
        out->push_back(value);
    }
    return true;
}

bool DescParser::DataToDoubleVector(const DataElement* element, std::vector<double>* out)
{
    out->clear();
    std::vector<std::string> texts;
    if (!DataToStringVector(element, &texts))
        return false;
    for (const std::string& text : texts) {
        double value = 0;
        if (!StringToDouble(text, value))
            return false;
        out->push_back(value);
    }
    return true;
}

} // namespace Orvo
