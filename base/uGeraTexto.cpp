#include "uGeraTexto.h"

#include "DataSet.h"
#include "Output.h"
#include "PtBr.h"
#include "Currency.h"
#include "Scaled.h"

#include <algorithm>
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

QString TextoGerado(ctb::db::DataSet& dados, int casasValor, int casasNumero, bool todasLinhas, bool nomesCampos)
{
    const QList<Field*> campos = dados.fields();
    QString saida;
    if (nomesCampos) {
        for (const Field* f : campos)
            saida += f->fieldName().leftJustified(largura(*f), u' ', true);
        saida += u'\n';
    }
    if (dados.isActive()) {
        int linha = todasLinhas ? 0 : std::max(dados.currentRow(), 0);
        while (dados.withRow(linha, [&] {
            for (const Field* f : campos)
                saida += texto(*f, casasValor, casasNumero);
            saida += u'\n';
        }))
            ++linha;
    }
    return saida;
}

void GravaTexto(const QString& texto, const QString& arquivo)
{
    if (!ctb::report::saveTextFile(texto, arquivo))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo).toStdString());
}

void GeraTexto(ctb::db::DataSet& dados, const QString& arquivo, int casasValor, int casasNumero, bool todasLinhas,
               bool nomesCampos)
{
    GravaTexto(TextoGerado(dados, casasValor, casasNumero, todasLinhas, nomesCampos), arquivo);
}

}  // namespace ug
