// The floor of bench/lfrel.sh: the two statements the fiscal-book report
// window runs for "ALFM20.Txt" (its quick view's select and the grouped count
// behind `Registros`, as `bench_lfrel --sql` prints them), run through the
// engine's own interface, and the file's bytes written as the rows are read:
// each column at its width straight from the engine's message (texts from UTF-8
// to Windows-1252, money with 2 places, other numbers with 5, dates and
// timestamps in full), `Registros` from the count, `RegistrosSintegra` 0, CR LF,
// then the parameter block as given. No dataset, no text per field.
//
//   bench_lfrel_piso DATABASE STATEMENTS BLOCK OUTPUT
#include "Connection.h"
#include "ConnectionParams.h"
#include "Transaction.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <firebird/Interface.h>
#include <ibase.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The widest 64-bit integer with its sign takes 20 characters, so whole numbers fit. A number that
// gains decimal places can run longer, and direita then cuts it. The two leading counters of a
// line use this width too.
constexpr int LarguraNumero = 21;

// A column of the select as the engine describes it.
struct Coluna {
    // Type without its nullable bit, then the offsets of the value and of its null indicator
    // inside the message, and the length in bytes, not characters. The scale is the engine's own,
    // negative for decimals: -4 means four places.
    unsigned tipo, deslocamento, nulo, tamanho, charset;
    int escala;
    int largura;  // characters in the line
};

// Keeps the order of the select, so an index here is also the engine's column index. A type
// without a known width ends the program, because the line length is summed from these widths.
std::vector<Coluna> colunas(Firebird::ThrowStatusWrapper& st, Firebird::IMessageMetadata* m)
{
    std::vector<Coluna> out;
    for (unsigned i = 0; i < m->getCount(&st); ++i) {
        // The lowest bit of the type only says that the column is nullable, so it is cleared for
        // the switch to match. The width stays 0 until the type decides it.
        Coluna c{m->getType(&st, i) & ~1u, m->getOffset(&st, i), m->getNullOffset(&st, i), m->getLength(&st, i),
                 m->getCharSet(&st, i) & 0xFF, m->getScale(&st, i), 0};
        switch (c.tipo) {
        case SQL_TEXT:
        case SQL_VARYING:
            // The length is the byte capacity: 240 bytes under charset 4 make 60 characters.
            c.largura = int(c.tamanho) / (c.charset == 4 ? 4 : c.charset == 3 ? 3 : 1);
            break;
        case SQL_TIMESTAMP:
            // Ten characters of date, one blank and eight of time, the layout escreverColuna
            // fills.
            c.largura = 19;
            break;
        case SQL_TYPE_DATE:
            c.largura = 10;
            break;
        case SQL_TYPE_TIME:
            c.largura = 8;
            break;
        case SQL_BOOLEAN:
            c.largura = 1;
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            c.largura = LarguraNumero;
            break;
        default:
            std::fprintf(stderr, "column %u: a type the floor does not write\n", i);
            std::exit(1);
        }
        out.push_back(c);
    }
    return out;
}

// Copies the bytes out instead of casting the pointer, so neither alignment nor aliasing rules
// matter.
template <class T>
T ler(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool nulo(const unsigned char* linha, const Coluna& c) { return ler<short>(linha + c.nulo) != 0; }

// A text column's bytes, trailing blanks off.
std::string_view texto(const unsigned char* linha, const Coluna& c)
{
    const unsigned char* p = linha + c.deslocamento;
    std::size_t n = c.tamanho;
    // A varying text carries its real length in two bytes before the characters; a fixed one fills
    // its whole length with blanks, removed below.
    if (c.tipo == SQL_VARYING) {
        n = ler<unsigned short>(p);
        p += 2;
    }
    while (n > 0 && p[n - 1] == ' ')
        --n;
    // The view points into the message buffer, so it holds only until the next fetch overwrites
    // that row.
    return {reinterpret_cast<const char*>(p), n};
}

// Windows-1252 of a code point; '?' when the code page lacks it.
char byte1252(char32_t c)
{
    static const char16_t alto[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    // These code points have the same value in the code page; the others are searched in the
    // table, whose position i stands for byte 0x80 + i.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (alto[i] == c)
            return char(0x80 + i);
    return '?';
}

// UTF-8 into the slot: a line break one blank, cut at the width.
void escreverTexto(char* p, int largura, std::string_view t)
{
    // i walks bytes while n counts characters written, so the width limits characters. What the
    // text does not reach keeps the blanks already in the line.
    std::size_t i = 0;
    for (int n = 0; n < largura && i < t.size(); ++n) {
        const auto b = static_cast<unsigned char>(t[i]);
        char32_t c = b;
        int k = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (k > 1) {
            // Keeps the payload bits of the lead byte, then adds six from each following byte. C3
            // A3 gives 3, then 3 * 64 + 0x23 = 0xE3. The bound on i + j stops a sequence cut short
            // at the end of the text.
            c = b & (0x3F >> (k - 1));
            for (int j = 1; j < k && i + j < t.size(); ++j)
                c = (c << 6) | (static_cast<unsigned char>(t[i + j]) & 0x3F);
        }
        i += std::size_t(k);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i < t.size() && t[i] == '\n')
                ++i;
            p[n] = ' ';
        } else {
            p[n] = byte1252(c);
        }
    }
}

// Writes only the characters of t, so the blanks to its left must already be there. A longer text
// keeps its first characters and loses the last.
void direita(char* p, int largura, const char* t, std::ptrdiff_t n)
{
    if (n <= largura)
        std::memcpy(p + (largura - n), t, std::size_t(n));
    else
        std::memcpy(p, t, std::size_t(largura));
}

// Units of 10^-escala with `casas` places, half away from zero, decimal comma.
void escreverNumero(char* p, int largura, std::int64_t unidades, int escala, int casas)
{
    // The wider type leaves room for the multiplication: 12345 at scale 2 with 5 places becomes
    // 12345000, written 123,45000.
    __int128 u = unidades;
    for (int e = escala; e < casas; ++e)
        u *= 10;
    if (escala > casas) {
        __int128 d = 1;
        for (int e = casas; e < escala; ++e)
            d *= 10;
        const __int128 r = u % d;
        u /= d;
        // Doubling the remainder compares it with one half without fractions: 123455 at scale 4
        // with 2 places leaves 1234 and 55, and 110 >= 100 makes it 12,35. The sign also comes
        // from r, since u is already 0 for -50, which becomes -0,01.
        if ((r < 0 ? -r : r) * 2 >= d)
            u += u < 0 || r < 0 ? -1 : 1;
    }
    // Taken after rounding, so a negative value that rounds to zero gets no minus sign.
    const bool negativo = u < 0;
    if (negativo)
        u = -u;
    char dig[48];
    int n = 0;
    // Digits come out lowest first, and at least casas + 1 of them, so 5 with 2 places yields 005
    // and prints 0,05.
    do {
        dig[n++] = char('0' + int(u % 10));
        u /= 10;
    } while (u != 0 || n <= casas);
    char t[50];
    int k = 0;
    if (negativo)
        t[k++] = '-';
    for (int i = n - 1; i >= 0; --i) {
        t[k++] = dig[i];
        if (i == casas && casas > 0)
            t[k++] = ',';
    }
    direita(p, largura, t, k);
}

void escreverInteiro(char* p, int largura, std::int64_t v)
{
    char t[24];
    const auto r = std::to_chars(t, t + sizeof t, v);
    direita(p, largura, t, r.ptr - t);
}

void dois(char* p, int v)
{
    p[0] = char('0' + v / 10 % 10);
    p[1] = char('0' + v % 10);
}

void escreverData(char* p, ISC_DATE dias)
{
    // The engine counts days from 17 November 1858.
    const QDate d = QDate(1858, 11, 17).addDays(dias);
    dois(p, d.day());
    p[2] = '/';
    dois(p + 3, d.month());
    p[5] = '/';
    dois(p + 6, d.year() / 100);
    dois(p + 8, d.year() % 100);
}

void escreverHora(char* p, ISC_TIME t)
{
    // The engine's time is in ten-thousandths of a second; the fraction is dropped. 452960000
    // gives 45296 seconds, 12:34:56.
    const int s = int(t / 10000);
    dois(p, s / 3600);
    p[2] = ':';
    dois(p + 3, s / 60 % 60);
    p[5] = ':';
    dois(p + 6, s % 60);
}

// Returns the stored units without applying the scale. Whatever is not SQL_SHORT or SQL_LONG is
// read as eight bytes, so call it for integer columns only.
std::int64_t inteiro(const unsigned char* linha, const Coluna& c)
{
    const unsigned char* p = linha + c.deslocamento;
    return c.tipo == SQL_SHORT ? ler<std::int16_t>(p) : c.tipo == SQL_LONG ? ler<std::int32_t>(p) : ler<std::int64_t>(p);
}

// A null number is written as zero, while a null of another type leaves its slot blank. Expects
// the slot blanked beforehand.
void escreverColuna(char* p, const unsigned char* linha, const Coluna& c)
{
    const bool vazio = nulo(linha, c);
    switch (c.tipo) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (c.escala == 0)
            escreverInteiro(p, c.largura, vazio ? 0 : inteiro(linha, c));
        else
            escreverNumero(p, c.largura, vazio ? 0 : inteiro(linha, c), -c.escala, c.escala == -4 ? 2 : 5);
        return;
    default:
        break;
    }
    if (vazio)
        return;
    const unsigned char* v = linha + c.deslocamento;
    switch (c.tipo) {
    case SQL_TIMESTAMP:
        escreverData(p, ler<ISC_DATE>(v));
        p[10] = ' ';
        escreverHora(p + 11, ler<ISC_TIME>(v + sizeof(ISC_DATE)));
        break;
    case SQL_TYPE_DATE:
        escreverData(p, ler<ISC_DATE>(v));
        break;
    case SQL_TYPE_TIME:
        escreverHora(p, ler<ISC_TIME>(v));
        break;
    case SQL_BOOLEAN:
        *p = ler<FB_BOOLEAN>(v) ? 'S' : 'N';
        break;
    default:
        escreverTexto(p, c.largura, texto(linha, c));
        break;
    }
}

struct Cursor {
    Cursor(Firebird::ThrowStatusWrapper& st, Firebird::IAttachment* att, Firebird::ITransaction* tra,
           const QByteArray& sql)
        : st(st), stmt(att->prepare(&st, tra, 0, sql.constData(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA)),
          meta(stmt->getOutputMetadata(&st)), linha(meta->getMessageLength(&st)),
          rs(stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0))
    {
    }
    ~Cursor()
    {
        rs->close(&st);
        meta->release();
        stmt->free(&st);
    }
    // Each fetch overwrites linha in place.
    bool proxima() { return rs->fetchNext(&st, linha.data()) == Firebird::IStatus::RESULT_OK; }
    int coluna(const char* nome)
    {
        for (unsigned c = 0; c < meta->getCount(&st); ++c)
            if (qstricmp(meta->getAlias(&st, c), nome) == 0)
                return int(c);
        std::fprintf(stderr, "no column %s\n", nome);
        std::exit(1);
    }
    // Members are initialised in this order, and each one needs those before it: the metadata
    // comes from the statement, the buffer size from the metadata, and the result set from both
    // statement and metadata.
    Firebird::ThrowStatusWrapper& st;
    Firebird::IStatement* stmt;
    Firebird::IMessageMetadata* meta;
    std::vector<unsigned char> linha;
    Firebird::IResultSet* rs;
};

QByteArray lerArquivo(const char* caminho)
{
    QFile f(QString::fromLocal8Bit(caminho));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", caminho);
        std::exit(1);
    }
    return f.readAll();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s DATABASE STATEMENTS BLOCK OUTPUT\n", argv[0]);
        return 2;
    }
    // The select must come first and the count second; neither may contain a semicolon of its own.
    const QList<QByteArray> instrucoes = lerArquivo(argv[2]).split(';');
    const QByteArray selecao = instrucoes.value(0).trimmed(), contagem = instrucoes.value(1).trimmed();
    const QByteArray bloco = lerArquivo(argv[3]);
    FILE* saida = std::fopen(argv[4], "wb");
    if (!saida)
        return 1;

    ctb::db::ConnectionParams p;
    p.database = QString::fromLocal8Bit(argv[1]);
    p.password = qEnvironmentVariable("CTB_DB_PASSWORD");
    ctb::db::Connection conexao(p);
    conexao.open();
    Firebird::ThrowStatusWrapper st(Firebird::fb_get_master_interface()->getStatus());
    Firebird::IAttachment* att = conexao.handle();
    Firebird::ITransaction* tra = conexao.shared().handle();
    try {
        // The grouped count: document key (number, series, branch, emitter, kind) to its lines.
        std::unordered_map<std::string, std::int64_t> registros;
        std::string chave;
        {
            Cursor c(st, att, tra, contagem);
            const std::vector<Coluna> cs = colunas(st, c.meta);
            while (c.proxima()) {
                // Groups with a null in any of the first six columns are left out.
                bool algumNulo = false;
                for (int i = 0; i < 6; ++i)
                    algumNulo = algumNulo || nulo(c.linha.data(), cs[std::size_t(i)]);
                if (algumNulo)
                    continue;
                chave.clear();
                // The separator keeps neighbouring parts apart: without it "1" and "23" would make
                // the same key as "12" and "3".
                for (int i = 0; i < 5; ++i)
                    chave.append(texto(c.linha.data(), cs[std::size_t(i)])).push_back('\x1f');
                // Adds instead of assigning, because groups that differ only in trailing blanks
                // share a key once trimmed.
                registros[chave] += inteiro(c.linha.data(), cs[6]);
            }
        }

        Cursor c(st, att, tra, selecao);
        const std::vector<Coluna> cs = colunas(st, c.meta);
        // Must follow the order of the count's first five columns, or the keys never match.
        const int chaves[] = {c.coluna("NUMERO_DOCUMENTO"), c.coluna("SERIE"), c.coluna("FILIAL"),
                              c.coluna("EMITENTE"), c.coluna("ESPECIE")};
        int tamanho = 2 * LarguraNumero;
        for (const Coluna& k : cs)
            tamanho += k.largura;
        std::vector<char> linha(std::size_t(tamanho) + 2);
        std::vector<char> lote;
        lote.reserve(1 << 20);
        while (c.proxima()) {
            const unsigned char* m = c.linha.data();
            // Clears the previous row; the writers below rely on blanks wherever they write
            // nothing.
            std::memset(linha.data(), ' ', std::size_t(tamanho));
            chave.clear();
            for (int k : chaves)
                chave.append(nulo(m, cs[std::size_t(k)]) ? std::string_view() : texto(m, cs[std::size_t(k)]))
                    .push_back('\x1f');
            const auto r = registros.find(chave);
            // A document without a group gets 0.
            escreverInteiro(linha.data(), LarguraNumero, r == registros.end() ? 0 : r->second);
            escreverInteiro(linha.data() + LarguraNumero, LarguraNumero, 0);
            char* p = linha.data() + 2 * LarguraNumero;
            for (const Coluna& k : cs) {
                escreverColuna(p, m, k);
                // Advances by the full width even when nothing was written, which keeps the
                // columns aligned.
                p += k.largura;
            }
            *p++ = '\r';
            *p = '\n';
            lote.insert(lote.end(), linha.begin(), linha.end());
            if (lote.size() >= (1u << 20)) {
                std::fwrite(lote.data(), 1, lote.size(), saida);
                lote.clear();
            }
        }
        // The block follows the last rows in the same buffer, so it is written even when the
        // select returns none.
        lote.insert(lote.end(), bloco.begin(), bloco.end());
        std::fwrite(lote.data(), 1, lote.size(), saida);
    } catch (const Firebird::FbException& e) {
        char t[1024];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(t, sizeof t, e.getStatus());
        std::fprintf(stderr, "%s\n", t);
        return 1;
    }
    st.dispose();
    // Closing flushes what is still buffered, so a failure there has to reach the exit code.
    return std::fclose(saida) == 0 ? 0 : 1;
}
