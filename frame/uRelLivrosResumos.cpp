#include "uRelLivrosResumos.h"

#include "DataSet.h"
#include "PtBr.h"

namespace ctb::frame {

using namespace ctb::report;
using db::Value;

namespace {

constexpr double Linha = 3.5;  // one printed line, mm
const QString Valor = QStringLiteral("%2.2n");

// The amount columns of every summary, after the key columns.
constexpr Box ColValor{62, 0, 20, Linha}, ColRotulo{84, 0, 12, Linha}, ColBase{96, 0, 20, Linha},
    ColImposto{116, 0, 20, Linha}, ColIsentas{136, 0, 20, Linha}, ColOutras{156, 0, 20, Linha};
constexpr double ColUf = 50;

Box naLinha(Box b, double linha)
{
    b.y = linha * Linha;
    return b;
}

// "05102" for a CFOP kept as digits; a marked or odd code prints as it is.
QString cfop(const Value& v)
{
    const QString s = v.asString().trimmed();
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    return ok ? ptbr::formatNumber(std::int64_t(n), QStringLiteral("00000")) : s;
}

void titulosValores(Band& b, const std::vector<LinhaResumo>& linhas, double y)
{
    const bool isentas = linhas.front().isentas != nullptr;
    auto titulo = [&](const char* nome, Box box, const char* texto) {
        box.y = y;
        b.text(QString::fromLatin1(nome), box, QString::fromUtf8(texto)).bold().right();
    };
    titulo("lbValorResumo", ColValor, "Vlr. Ctb.");
    titulo("lbBaseResumo", ColBase, "Base Cálc.");
    titulo("lbImpostoResumo", ColImposto, "Imposto");
    if (isentas) {
        titulo("lbIsentasResumo", ColIsentas, "Isentas");
        titulo("lbOutrasResumo", ColOutras, "Outras");
    }
}

// The value column and one line per tax, the first on `primeira`.
void valores(Band& b, const std::vector<LinhaResumo>& linhas, double primeira)
{
    b.field("dbResumoValor", naLinha(ColValor, primeira), QStringLiteral("VLR_CONTABIL"), Valor).right();
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const LinhaResumo& l = linhas[i];
        const double y = primeira + double(i);
        const QString n = QString::number(i);
        b.text("lbResumoRotulo" + n, naLinha(ColRotulo, y), QString::fromLatin1(l.rotulo));
        auto valor = [&](const char* nome, Box col, const char* campo) {
            if (campo)
                b.field(QString::fromLatin1(nome) + n, naLinha(col, y), QString::fromLatin1(campo), Valor).right();
        };
        valor("dbResumoBase", ColBase, l.base);
        valor("dbResumoImposto", ColImposto, l.imposto);
        valor("dbResumoIsentas", ColIsentas, l.isentas);
        valor("dbResumoOutras", ColOutras, l.outras);
    }
}

// A band that prints only while its summary is shown.
void quando(Band& b, std::shared_ptr<const ResumosVisiveis> v, bool ResumosVisiveis::*qual)
{
    b.beforePrint = [v, qual](BandPrint& bp) { bp.setVisible((*v).*qual); };
}

void separador(Report& r, const QString& nome, std::shared_ptr<const ResumosVisiveis> v, bool ResumosVisiveis::*qual)
{
    Band& b = r.addSection(nome, nullptr, 3).detail();
    b.line("lnSeparador", 0, 1.5, r.bandWidth(), 1.5, 0.1);
    quando(b, v, qual);
}

}  // namespace

void ResumosLivroFiscal(Report& r, db::DataSet& porOperacao, db::DataSet& porUfOperacao, db::DataSet& porUf,
                        const std::vector<LinhaResumo>& linhas, std::shared_ptr<const ResumosVisiveis> visiveis)
{
    const double impostos = double(linhas.size());
    const double largura = r.bandWidth();

    // By operation: the operation and its nature, then its CFOP with the amounts.
    Section& op = r.addSection(QStringLiteral("bdResumoOperacao"), &porOperacao, (1 + impostos) * Linha);
    Band& opCab = op.header(2 * Linha + 1);
    opCab.text("lbOperacao", {0, 1, 60, Linha}, QStringLiteral("Operação")).bold();
    titulosValores(opCab, linhas, 1);
    opCab.line("lnOperacao", 0, 2 * Linha + 0.5, largura, 2 * Linha + 0.5, 0.1);
    op.detail().expression(
        "dbOperacao", {0, 0, 120, Linha},
        [](Context& c) {
            return Value(c.value(QStringLiteral("OPERACAO")).asString().trimmed() + QStringLiteral(" - ")
                         + c.value(QStringLiteral("DESC_NATUREZA")).asString().trimmed());
        });
    op.detail().expression("dbCfopOperacao", {0, Linha, 40, Linha},
                           [](Context& c) { return Value(QStringLiteral("CFOP: ") + cfop(c.value(QStringLiteral("CFOP")))); });
    valores(op.detail(), linhas, 1);
    quando(opCab, visiveis, &ResumosVisiveis::porOperacao);
    quando(op.detail(), visiveis, &ResumosVisiveis::porOperacao);
    separador(r, QStringLiteral("bdSeparadorOperacao"), visiveis, &ResumosVisiveis::porOperacao);

    // By state and CFOP.
    Section& ufOp = r.addSection(QStringLiteral("bdResumoUfCfop"), &porUfOperacao, impostos * Linha);
    Band& ufOpCab = ufOp.header(2 * Linha + 1);
    ufOpCab.text("lbCodFiscal", {0, 1, 40, Linha}, QStringLiteral("Cód. Fiscal")).bold();
    ufOpCab.text("lbUf", {ColUf, 1, 10, Linha}, QStringLiteral("UF")).bold();
    titulosValores(ufOpCab, linhas, 1);
    ufOpCab.line("lnUfCfop", 0, 2 * Linha + 0.5, largura, 2 * Linha + 0.5, 0.1);
    ufOp.detail().field("dbCfopDesc", {0, 0, ColUf - 2, Linha}, QStringLiteral("CFOP_DESC")).wrap();
    ufOp.detail().field("dbResumoUf", {ColUf, 0, 10, Linha}, QStringLiteral("UF"));
    valores(ufOp.detail(), linhas, 0);
    quando(ufOpCab, visiveis, &ResumosVisiveis::porUfOperacao);
    quando(ufOp.detail(), visiveis, &ResumosVisiveis::porUfOperacao);
    separador(r, QStringLiteral("bdSeparadorUfCfop"), visiveis, &ResumosVisiveis::porUfOperacao);

    // By state.
    Section& uf = r.addSection(QStringLiteral("bdResumoUf"), &porUf, impostos * Linha);
    uf.detail().field("dbResumoUf", {ColUf, 0, 10, Linha}, QStringLiteral("UF"));
    valores(uf.detail(), linhas, 0);
    quando(uf.detail(), visiveis, &ResumosVisiveis::porUf);
    separador(r, QStringLiteral("bdSeparadorUf"), visiveis, &ResumosVisiveis::porUf);
}

}  // namespace ctb::frame
