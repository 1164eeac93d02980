#include "uGeraTexto.h"

#include "DataSet.h"
#include "Output.h"
#include "PtBr.h"
#include "Currency.h"
#include "Scaled.h"

#include <QSaveFile>
#include <algorithm>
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

QString texto(const Field& f, int casasValor, int casasNumero)
{
    const int w = largura(f);
    if (ehNumero(f)) {
        QString n;
        if (f.dataType() == FieldType::Numeric) {
            const int casas = f.scale() == ctb::Currency::Scale ? casasValor : casasNumero;
            n = ctb::ptbr::formatNumber(f.isNull() ? ctb::Scaled() : f.asScaled(), padraoCasas(casas));
        } else if (f.dataType() == FieldType::Float) {
            n = ctb::ptbr::formatNumber(f.isNull() ? 0.0 : f.asFloat(), padraoCasas(casasNumero));
        } else {
            n = QString::number(f.isNull() ? 0 : f.asInteger());
        }
        return n.rightJustified(w, u' ', true);
    }
    if (f.isNull())
        return QString(w, u' ');
    QString t;
    switch (f.dataType()) {
    case FieldType::Date:
        t = ctb::ptbr::formatDate(f.asDate(), QStringLiteral("dd/mm/yyyy"));
        break;
    case FieldType::DateTime:
        t = ctb::ptbr::formatDateTime(f.asDateTime(), QStringLiteral("dd/mm/yyyy hh:nn:ss"));
        break;
    case FieldType::Time:
        t = f.asDateTime().time().toString(QStringLiteral("HH:mm:ss"));
        break;
    case FieldType::Boolean:
        t = f.asBoolean() ? QStringLiteral("S") : QStringLiteral("N");
        break;
    default:
        t = f.asString();
        // One row, one line.
        t.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    }
    return t.leftJustified(w, u' ', true);
}

}  // namespace

namespace {

// Each line of the dataset's text, in order, to `saida` (without its line break).
void gerarLinhas(ctb::db::DataSet& dados, int casasValor, int casasNumero, bool todasLinhas, bool nomesCampos,
                 const std::function<void(const QString&)>& saida)
{
    const QList<Field*> campos = dados.fields();
    QString linhaTexto;
    if (nomesCampos) {
        for (const Field* f : campos)
            linhaTexto += f->fieldName().leftJustified(largura(*f), u' ', true);
        saida(linhaTexto);
    }
    if (dados.isActive()) {
        int linha = todasLinhas ? 0 : std::max(dados.currentRow(), 0);
        while (dados.withRow(linha, [&] {
            linhaTexto.resize(0);
            for (const Field* f : campos)
                linhaTexto += texto(*f, casasValor, casasNumero);
            saida(linhaTexto);
        }))
            ++linha;
    }
}

}  // namespace

QString TextoGerado(ctb::db::DataSet& dados, int casasValor, int casasNumero, bool todasLinhas, bool nomesCampos)
{
    QString saida;
    gerarLinhas(dados, casasValor, casasNumero, todasLinhas, nomesCampos, [&saida](const QString& l) {
        saida += l;
        saida += u'\n';
    });
    return saida;
}

void GeraTexto(ctb::db::DataSet& dados, GravadorTexto& destino, int casasValor, int casasNumero, bool todasLinhas,
               bool nomesCampos)
{
    gerarLinhas(dados, casasValor, casasNumero, todasLinhas, nomesCampos,
                [&destino](const QString& l) { destino.linha(l); });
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

void GravadorTexto::linha(const QString& texto)
{
    m_lote += texto;
    m_lote += u'\n';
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
    const QByteArray b = ctb::report::toWindows1252Lines(m_lote);
    if (m_destino->write(b) != b.size())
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
    GravaTexto(TextoGerado(dados, casasValor, casasNumero, todasLinhas, nomesCampos), arquivo);
}

}  // namespace ug
