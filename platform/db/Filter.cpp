#include "Filter.h"

#include "DataSet.h"
#include "PtBr.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace ctb::db {

namespace {

// The filter is quoted up to a readable length: a runaway text would fill the screen.
[[noreturn]] void bad(const QString& text, const QString& why)
{
    constexpr int shown = 200;
    const QString quoted = text.size() > shown ? text.left(shown) + QStringLiteral("...") : text;
    throw DataSetError(QStringLiteral("Filtro inválido: %1\r%2").arg(why, quoted));
}

struct Token {
    enum Kind { End, Name, Number, String, Op, LParen, RParen, Comma } kind = End;
    QString text;
};

class Lexer {
public:
    explicit Lexer(const QString& s) : m_s(s) {}

    Token next()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        if (m_i >= m_s.size())
            return {Token::End, {}};
        const QChar c = m_s[m_i];
        if (c == u'(' || c == u')' || c == u',') {
            ++m_i;
            return {c == u'(' ? Token::LParen : c == u')' ? Token::RParen : Token::Comma, QString(c)};
        }
        if (c == u'\'' || c == u'"') {
            QString out;
            for (++m_i; m_i < m_s.size(); ++m_i) {
                if (m_s[m_i] == c) {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == c) {
                        out += c;
                        ++m_i;
                        continue;
                    }
                    ++m_i;
                    return {Token::String, out};
                }
                out += m_s[m_i];
            }
            bad(m_s, QStringLiteral("texto sem aspas de fechamento"));
        }
        if (c == u'[') {
            const qsizetype end = m_s.indexOf(u']', m_i);
            if (end < 0)
                bad(m_s, QStringLiteral("nome de campo sem ']'"));
            Token t{Token::Name, m_s.mid(m_i + 1, end - m_i - 1)};
            m_i = end + 1;
            return t;
        }
        if (c == u'<' || c == u'>' || c == u'=') {
            QString op(c);
            ++m_i;
            if (m_i < m_s.size() && (m_s[m_i] == u'=' || (c == u'<' && m_s[m_i] == u'>'))) {
                op += m_s[m_i];
                ++m_i;
            }
            return {Token::Op, op};
        }
        if (c.isDigit() || ((c == u'-' || c == u'.') && m_i + 1 < m_s.size() && (m_s[m_i + 1].isDigit()))) {
            qsizetype j = m_i + 1;
            while (j < m_s.size() && (m_s[j].isDigit() || m_s[j] == u'.'))
                ++j;
            Token t{Token::Number, m_s.mid(m_i, j - m_i)};
            m_i = j;
            return t;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype j = m_i + 1;
            while (j < m_s.size() && (m_s[j].isLetterOrNumber() || m_s[j] == u'_' || m_s[j] == u'$' || m_s[j] == u'.'))
                ++j;
            Token t{Token::Name, m_s.mid(m_i, j - m_i)};
            m_i = j;
            return t;
        }
        bad(m_s, QStringLiteral("caractere inesperado '%1'").arg(c));
    }

private:
    const QString& m_s;
    qsizetype m_i = 0;
};

using Pred = std::function<bool(DataSet&)>;
using Getter = std::function<Value(DataSet&)>;

struct Operand {
    Field* field = nullptr;  // a field, or
    Value literal;           // a literal (numbers come as Scaled, texts as Text)
    bool isLiteralText = false;
};

int compareValues(const Value& a, const Value& b)
{
    using K = Value::Kind;
    auto numeric = [](K k) { return k == K::Int || k == K::Scaled || k == K::Double || k == K::Bool; };
    if (numeric(a.kind()) && numeric(b.kind())) {
        const auto c = a.asScaled() <=> b.asScaled();
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    auto dateLike = [](K k) { return k == K::Date || k == K::DateTime || k == K::Time; };
    if (dateLike(a.kind()) && dateLike(b.kind())) {
        if (a.kind() == K::Time && b.kind() == K::Time)
            return a.asTime() < b.asTime() ? -1 : a.asTime() > b.asTime() ? 1 : 0;
        const QDateTime x = a.asDateTime(), y = b.asDateTime();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return QString::compare(a.asString(), b.asString(), Qt::CaseSensitive) < 0
               ? -1
               : (a.asString() == b.asString() ? 0 : 1);
}

class Parser {
public:
    Parser(const QString& text, DataSet& ds) : m_text(text), m_lex(text), m_ds(ds) { advance(); }

    Pred parse()
    {
        Pred p = parseOr();
        if (m_tok.kind != Token::End)
            bad(m_text, QStringLiteral("'%1' inesperado").arg(m_tok.text));
        return p;
    }

private:
    void advance() { m_tok = m_lex.next(); }
    bool isWord(const char* w) const
    {
        return m_tok.kind == Token::Name && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    // A chain of "or" (or of "and") is one flat list, so that its length costs no
    // stack when it is tested or freed.
    Pred parseOr()
    {
        std::vector<Pred> terms{parseAnd()};
        while (isWord("or")) {
            advance();
            terms.push_back(parseAnd());
        }
        if (terms.size() == 1)
            return std::move(terms.front());
        return [terms = std::move(terms)](DataSet& d) {
            return std::any_of(terms.begin(), terms.end(), [&](const Pred& t) { return t(d); });
        };
    }

    Pred parseAnd()
    {
        std::vector<Pred> terms{parseNot()};
        while (isWord("and")) {
            advance();
            terms.push_back(parseNot());
        }
        if (terms.size() == 1)
            return std::move(terms.front());
        return [terms = std::move(terms)](DataSet& d) {
            return std::all_of(terms.begin(), terms.end(), [&](const Pred& t) { return t(d); });
        };
    }

    // Each parenthesis and "not" parses one level deeper; a text nested past the
    // limit is refused before it can exhaust the stack.
    static constexpr int MaxNesting = 200;
    class Deeper {
    public:
        explicit Deeper(Parser& p) : m_p(p)
        {
            if (m_p.m_depth == MaxNesting)
                bad(m_p.m_text, QStringLiteral("mais de %1 níveis de parênteses ou 'not'").arg(MaxNesting));
            ++m_p.m_depth;
        }
        ~Deeper() { --m_p.m_depth; }

    private:
        Parser& m_p;
    };

    Pred parseNot()
    {
        if (isWord("not")) {
            const Deeper level(*this);
            advance();
            Pred inner = parseNot();
            return [i = std::move(inner)](DataSet& d) { return !i(d); };
        }
        return parsePrimary();
    }

    Operand parseOperand()
    {
        Operand o;
        switch (m_tok.kind) {
        case Token::Number: {
            auto v = Scaled::parse(m_tok.text.toStdString());
            if (!v)
                bad(m_text, QStringLiteral("número inválido '%1'").arg(m_tok.text));
            o.literal = *v;
            break;
        }
        case Token::String:
            o.literal = m_tok.text;
            o.isLiteralText = true;
            break;
        case Token::Name:
            if (isWord("true") || isWord("false"))
                o.literal = isWord("true");
            else if (isWord("null"))
                o.literal = Value();
            else {
                o.field = m_ds.findField(m_tok.text);
                if (!o.field)
                    bad(m_text, QStringLiteral("campo '%1' não encontrado").arg(m_tok.text));
            }
            break;
        default:
            bad(m_text, m_tok.kind == Token::End ? QStringLiteral("fim inesperado")
                                                 : QStringLiteral("'%1' inesperado").arg(m_tok.text));
        }
        advance();
        return o;
    }

    // A literal takes the type of the field it is compared with.
    Getter getter(const Operand& o, const Operand& other)
    {
        if (o.field) {
            Field* f = o.field;
            return [f](DataSet&) { return f->value(); };
        }
        Value lit = o.literal;
        if (other.field && !lit.isNull()) {
            const FieldType t = other.field->dataType();
            if (o.isLiteralText && (t == FieldType::Date || t == FieldType::DateTime || t == FieldType::Time)) {
                try {
                    lit = other.field->coerce(lit);
                } catch (const DataSetError&) {
                    bad(m_text, QStringLiteral("data inválida '%1'").arg(o.literal.asString()));
                }
            } else if (o.isLiteralText && t != FieldType::String && t != FieldType::Memo) {
                try {
                    lit = other.field->coerce(lit);
                } catch (const DataSetError&) {
                    bad(m_text, QStringLiteral("valor inválido '%1'").arg(o.literal.asString()));
                }
            }
        }
        return [lit](DataSet&) { return lit; };
    }

    Pred parsePrimary()
    {
        if (m_tok.kind == Token::LParen) {
            const Deeper level(*this);
            advance();
            Pred inner = parseOr();
            if (m_tok.kind != Token::RParen)
                bad(m_text, QStringLiteral("falta ')'"));
            advance();
            return inner;
        }
        const Operand left = parseOperand();
        if (isWord("is")) {
            advance();
            bool negate = false;
            if (isWord("not")) {
                negate = true;
                advance();
            }
            if (!isWord("null"))
                bad(m_text, QStringLiteral("esperado 'null'"));
            advance();
            Getter g = getter(left, {});
            return [g, negate](DataSet& d) { return g(d).isNull() != negate; };
        }
        if (isWord("in")) {
            advance();
            if (m_tok.kind != Token::LParen)
                bad(m_text, QStringLiteral("esperado '(' após 'in'"));
            advance();
            std::vector<Getter> items;
            for (;;) {
                if (m_tok.kind == Token::RParen && items.empty())
                    bad(m_text, QStringLiteral("lista vazia em 'in'"));
                const Operand item = parseOperand();
                items.push_back(getter(item, left));
                if (m_tok.kind == Token::Comma) {
                    advance();
                    continue;
                }
                if (m_tok.kind != Token::RParen)
                    bad(m_text, QStringLiteral("falta ')' na lista de 'in'"));
                advance();
                break;
            }
            Getter g = getter(left, {});
            return [g, items](DataSet& d) {
                const Value v = g(d);
                if (v.isNull())
                    return false;
                for (const auto& item : items) {
                    const Value w = item(d);
                    if (!w.isNull() && compareValues(v, w) == 0)
                        return true;
                }
                return false;
            };
        }
        if (m_tok.kind != Token::Op) {
            // A lone operand: a boolean field or literal (numbers and texts read
            // as one); a date or a blob is no truth.
            if (left.field) {
                const FieldType t = left.field->dataType();
                if (t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime || t == FieldType::Blob)
                    bad(m_text, QStringLiteral("campo '%1' não é lógico").arg(left.field->fieldName()));
            }
            Getter g = getter(left, {});
            return [g](DataSet& d) {
                const Value v = g(d);
                return !v.isNull() && v.asBool();
            };
        }
        const QString op = m_tok.text;
        advance();
        const Operand right = parseOperand();
        Getter a = getter(left, right), b = getter(right, left);
        return [a, b, op](DataSet& d) {
            const Value x = a(d), y = b(d);
            if (x.isNull() || y.isNull())
                return false;
            const int c = compareValues(x, y);
            if (op == u"=")
                return c == 0;
            if (op == u"<>")
                return c != 0;
            if (op == u"<")
                return c < 0;
            if (op == u"<=")
                return c <= 0;
            if (op == u">")
                return c > 0;
            return c >= 0;
        };
    }

    const QString& m_text;
    Lexer m_lex;
    DataSet& m_ds;
    Token m_tok;
    int m_depth = 0;
};

}  // namespace

std::function<bool(DataSet&)> compileFilter(const QString& text, DataSet& dataSet)
{
    return Parser(text, dataSet).parse();
}

}  // namespace ctb::db
