#include "uGeraTexto.h"

#include "DataSet.h"
#include "Output.h"
#include "PtBr.h"
#include "Currency.h"
#include "Scaled.h"

#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace ug {

namespace {

using ctb::db::Field;
using ctb::db::FieldType;

// Numbers of any kind take the width of an 18-digit numeric with its sign and
// separator, so columns line up whatever the places.
constexpr int LarguraNumero = 21;
constexpr int LarguraMemo = 400;

bool ehNumero(const Field& f)
{
    switch (f.dataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Numeric:
    case FieldType::Float:
        return true;
    default:
        return false;
    }
}

int largura(const Field& f)
{
    if (ehNumero(f))
        return LarguraNumero;
    switch (f.dataType()) {
    case FieldType::Date:
        return 10;
    case FieldType::Time:
        return 8;
    case FieldType::DateTime:
        return 19;
    case FieldType::Boolean:
        return 1;
    case FieldType::Memo:
    case FieldType::Blob:
        return LarguraMemo;
    default:
        return f.size() > 0 ? f.size() : 1;
    }
}

QString padraoCasas(int casas) { return casas > 0 ? QStringLiteral("0.") + QString(casas, u'0') : QStringLiteral("0"); }

// How a field's value is written.
enum class Escrita { Texto, Numerico, Flutuante, Inteiro, Data, Hora, DataHora, Logico };

// A field's slot in the line: where it starts, its width and how it is written.
struct Slot {
    const Field* campo;
    qsizetype inicio;
    int largura;
    Escrita escrita;
};

Escrita escritaDe(const Field& f)
{
    switch (f.dataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return Escrita::Inteiro;
    case FieldType::Numeric:
        return Escrita::Numerico;
    case FieldType::Float:
        return Escrita::Flutuante;
    case FieldType::Date:
        return Escrita::Data;
    case FieldType::Time:
        return Escrita::Hora;
    case FieldType::DateTime:
        return Escrita::DataHora;
    case FieldType::Boolean:
        return Escrita::Logico;
    default:
        return Escrita::Texto;
    }
}

// A text from the start of its slot, cut at its width, in the code page first
// (ctb::report::codePageText: a character a byte, "?" for what it lacks); a
// line break (CR LF, a lone CR or LF) as one blank and any other control
// character (a tab) as a blank, so one row stays one line and each field where
// it starts.
void escreverTexto(char* p, int largura, const QString& t)
{
    const QString u = ctb::report::codePageText(t);
    // A byte for each character of u: Latin-1 ones are their own (most texts).
    const bool latin1 = std::all_of(u.begin(), u.end(), [](QChar c) { return c.unicode() < 0x100; });
    const QByteArray b = latin1 ? QByteArray() : ctb::report::toWindows1252(u);
    for (qsizetype i = 0, n = 0; n < largura && i < u.size(); ++n, ++i) {
        const char16_t c = u[i].unicode();
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < u.size() && u[i + 1] == u'\n')
                ++i;
            p[n] = ' ';
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            p[n] = ' ';
        } else {
            p[n] = latin1 ? char(c) : b[i];
        }
    }
}

// Right-aligned in the slot; wider than it, its first characters.
void alinharDireita(char* p, int largura, const char* t, qsizetype n)
{
    if (n <= largura)
        std::memcpy(p + (largura - n), t, size_t(n));
    else
        std::memcpy(p, t, size_t(largura));
}

// A number with `casas` places rounded half away from zero, pt-BR comma, no
// grouping, "-" before a negative that does not round to zero.
void escreverNumero(char* p, int largura, const ctb::Scaled& v, int casas)
{
    __int128 u = v.units();
    if (casas >= v.scale())
        u *= ctb::detail::pow10i128(casas - v.scale());
    else
        u = ctb::detail::divRound(u, ctb::detail::pow10i128(v.scale() - casas), ctb::RoundMode::HalfAwayFromZero);
    const bool negativo = u < 0;
    if (negativo)
        u = -u;
    char digitos[48];
    int n = 0;
    do {
        digitos[n++] = char('0' + int(u % 10));
        u /= 10;
    } while (u != 0 || n <= casas);
    char t[50];
    qsizetype k = 0;
    if (negativo)
        t[k++] = '-';
    for (int i = n - 1; i >= 0; --i) {
        t[k++] = digitos[i];
        if (i == casas && casas > 0)
            t[k++] = ',';
    }
    alinharDireita(p, largura, t, k);
}

void escreverInteiro(char* p, int largura, std::int64_t v)
{
    char t[24];
    const auto r = std::to_chars(t, t + sizeof t, v);
    alinharDireita(p, largura, t, r.ptr - t);
}

void doisDigitos(char* p, int v)
{
    p[0] = char('0' + v / 10 % 10);
    p[1] = char('0' + v % 10);
}

// "dd/mm/yyyy".
void escreverData(char* p, const QDate& d)
{
    doisDigitos(p, d.day());
    p[2] = '/';
    doisDigitos(p + 3, d.month());
    p[5] = '/';
    doisDigitos(p + 6, d.year() / 100);
    doisDigitos(p + 8, d.year() % 100);
}

// "hh:mm:ss".
void escreverHora(char* p, const QTime& t)
{
    doisDigitos(p, t.hour());
    p[2] = ':';
    doisDigitos(p + 3, t.minute());
    p[5] = ':';
    doisDigitos(p + 6, t.second());
}

void escreverCampo(char* linha, const Slot& s, int casasValor, int casasNumero)
{
    char* p = linha + s.inicio;
    const ctb::db::Value v = s.campo->value();
    switch (s.escrita) {
    case Escrita::Numerico:
        escreverNumero(p, s.largura, v.isNull() ? ctb::Scaled() : v.asScaled(),
                       s.campo->scale() == ctb::Currency::Scale ? casasValor : casasNumero);
        return;
    case Escrita::Flutuante: {
        const QByteArray t =
            ctb::ptbr::formatNumber(v.isNull() ? 0.0 : v.asDouble(), padraoCasas(casasNumero)).toLatin1();
        alinharDireita(p, s.largura, t.constData(), t.size());
        return;
    }
    case Escrita::Inteiro:
        escreverInteiro(p, s.largura,
                        v.isNull()                                   ? 0
                        : v.kind() == ctb::db::Value::Kind::Int ? v.asInt()
                                                                     : s.campo->asInteger());
        return;
    default:
        break;
    }
    if (v.isNull())
        return;
    const bool momento = v.kind() == ctb::db::Value::Kind::DateTime;
    switch (s.escrita) {
    case Escrita::Data:
        escreverData(p, v.kind() == ctb::db::Value::Kind::Date ? v.asDate() : s.campo->asDate());
        break;
    case Escrita::Hora: {
        const QTime t = v.kind() == ctb::db::Value::Kind::Time ? v.asTime() : s.campo->asDateTime().time();
        if (t.isValid())
            escreverHora(p, t);
        break;
    }
    case Escrita::DataHora: {
        const QDateTime dt = momento ? v.asDateTime() : s.campo->asDateTime();
        escreverData(p, dt.date());
        p[10] = ' ';
        escreverHora(p + 11, dt.time());
        break;
    }
    case Escrita::Logico:
        *p = s.campo->asBoolean() ? 'S' : 'N';
        break;
    default:
        escreverTexto(p, s.largura, v.kind() == ctb::db::Value::Kind::Text ? v.asString() : s.campo->asString());
        break;
    }
}

}  // namespace

namespace {

// Each line of the dataset, in order, to `saida` (without its line break): the
// fields written straight as bytes of the code page into their slots of a line
// of blanks, so no text is built per field and none converted afterwards.
void gerarLinhas(ctb::db::DataSet& dados, int casasValor, int casasNumero, bool todasLinhas, bool nomesCampos,
                 bool umaVez, const std::function<void(const QByteArray&)>& saida)
{
    const QList<Field*> campos = dados.fields();
    std::vector<Slot> lugares;
    qsizetype tamanho = 0;
    for (const Field* f : campos) {
        const int w = largura(*f);
        lugares.push_back({f, tamanho, w, escritaDe(*f)});
        tamanho += w;
    }
    QByteArray linha(tamanho, ' ');
    if (nomesCampos) {
        for (const Slot& s : lugares)
            escreverTexto(linha.data() + s.inicio, s.largura, s.campo->fieldName());
        saida(linha);
    }
    if (!dados.isActive())
        return;
    const auto escrever = [&] {
        linha.fill(' ');
        for (const Slot& s : lugares)
            escreverCampo(linha.data(), s, casasValor, casasNumero);
        saida(linha);
    };
    if (umaVez) {
        dados.forEachRowOnce(escrever);
        return;
    }
    int n = todasLinhas ? 0 : std::max(dados.currentRow(), 0);
    while (dados.withRow(n, escrever))
        ++n;
}

}  // namespace

QString TextoGerado(ctb::db::DataSet& dados, int casasValor, int casasNumero, bool todasLinhas, bool nomesCampos)
{
    QByteArray saida;
    gerarLinhas(dados, casasValor, casasNumero, todasLinhas, nomesCampos, false, [&saida](const QByteArray& l) {
        saida += l;
        saida += '\n';
    });
    return ctb::report::fromWindows1252(saida);
}

void GeraTexto(ctb::db::DataSet& dados, GravadorTexto& destino, int casasValor, int casasNumero, bool nomesCampos)
{
    gerarLinhas(dados, casasValor, casasNumero, true, nomesCampos, true,
                [&destino](const QByteArray& l) { destino.linhaBytes(l); });
}

void GravaTexto(const QString& texto, const QString& arquivo)
{
    if (!ctb::report::saveTextFile(texto, arquivo))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo).toStdString());
}

namespace {
[[noreturn]] void naoGravou(const QString& arquivo)
{
    throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo).toStdString());
}
}  // namespace

GravadorTexto::GravadorTexto(const QString& arquivo) : m_arquivo(arquivo), m_destino(new QSaveFile(arquivo))
{
    if (!m_destino->open(QIODevice::WriteOnly))
        naoGravou(m_arquivo);
}

GravadorTexto::~GravadorTexto() = default;

void GravadorTexto::linha(const QString& texto) { linhaBytes(ctb::report::toWindows1252Lines(texto)); }

void GravadorTexto::linhaBytes(const QByteArray& bytes)
{
    m_lote += bytes;
    m_lote += "\r\n";
    // A batch at a time: few writes, a small buffer.
    if (m_lote.size() >= (1 << 16))
        descarregar();
    if (m_passo && ++m_linhas % m_aCada == 0)
        m_passo();
}

void GravadorTexto::aCada(int linhas, std::function<void()> passo)
{
    m_aCada = std::max(linhas, 1);
    m_passo = std::move(passo);
}

void GravadorTexto::descarregar()
{
    if (m_destino->write(m_lote) != m_lote.size())
        naoGravou(m_arquivo);
    m_lote.resize(0);
}

void GravadorTexto::concluir()
{
    descarregar();
    if (!m_destino->commit())
        naoGravou(m_arquivo);
}

void GeraTexto(ctb::db::DataSet& dados, const QString& arquivo, int casasValor, int casasNumero, bool todasLinhas,
               bool nomesCampos)
{
    GravadorTexto gravador(arquivo);
    gerarLinhas(dados, casasValor, casasNumero, todasLinhas, nomesCampos, false,
                [&gravador](const QByteArray& l) { gravador.linhaBytes(l); });
    gravador.concluir();
}

}  // namespace ug
