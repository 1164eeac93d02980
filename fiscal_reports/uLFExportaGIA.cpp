/*
 * Exports one month's GIA: loads entries and exits by CFOP, totals their ICMS, asks the user what
 * the data cannot tell, and has RegistrosGIA build the lines in memory. The totals go into the
 * first line, before the CFOP lines they sum, so each query is walked twice. The order of the
 * calls on RegistrosGIA is the order of the lines in the file. The disk is touched only after the
 * last answer and the last line, so a refusal on the way leaves nothing half written.
 */
#include "uLFExportaGIA.h"

#include "Abort.h"
#include "Messages.h"
#include "Query.h"
#include "Udatamod.h"
#include "uArquivoTexto.h"
#include "uGeraTexto.h"
#include "uLFCarregaMvtoFiscal.h"
#include "uLFRegistrosGIA.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uPastas.h"
#include "uSeleciona.h"

#include <QFileInfo>

namespace ctb::fiscal_reports {

namespace {

const QString Marca = QStringLiteral("[ExportarDadosGIA]");

// An empty amount is a zero field.
Currency valor(const db::DataSet& q, const char* coluna)
{
    const db::Field& f = q.fieldByName(QString::fromLatin1(coluna));
    return f.isNull() ? Currency() : f.asCurrency();
}

// The sum of the rows' ICMS as the X01 and X05 lines declare it: each row in
// whole cents first, so that C and D foot with their lines.
Currency somaICMS(db::Query& q)
{
    Currency soma;
    for (q.first(); !q.eof(); q.next())
        soma += CentavosGIA(valor(q, "ICMS"));
    return soma;
}

void adicionarCFOPs(RegistrosGIA& gia, const QString& registro, db::Query& q)
{
    // somaICMS has already walked this query to its end; without first() the loop would add no
    // line.
    for (q.first(); !q.eof(); q.next()) {
        // The amounts are matched by position: entry i belongs to ColunasCFOPGIA[i], the table
        // RegistrosGIA::cfop also follows for widths.
        LinhaCFOPGIA linha{q.fieldByName(QStringLiteral("CFOP")).asString(), {}};
        for (size_t i = 0; i < ColunasCFOPGIA.size(); ++i)
            linha.valores[i] = valor(q, ColunasCFOPGIA[i].nome);
        gia.cfop(registro, linha);
    }
}

// Gives empty text when the company query has no row or lacks the column. AbreEmpresa has to run
// first.
QString campoEmpresa(const char* nome)
{
    db::Query& empresa = ug::dmGlobal->quEmpresa;
    const db::Field* f = empresa.isEmpty() ? nullptr : empresa.findField(QString::fromLatin1(nome));
    return f ? f->asString() : QString();
}

}  // namespace

QString ArquivoGIA(const QDate& dia)
{
    // An export on 5 March 2024 goes to GIA/GIA2024_03_05.TXT, and another on the same day gets
    // the same path. The system folder must end in a separator, since the name is simply appended
    // to it.
    const QString nome = QStringLiteral("GIA/GIA%1.TXT").arg(dia.toString(QStringLiteral("yyyy_MM_dd")));
    return QFileInfo(ug::dmGlobal->sCaminhoSistema + nome).absoluteFilePath();
}

void ExigirMesReferenciaGIA(const FiltroLF& filtro)
{
    // The year is compared too, or March 2024 to March 2025 would pass. Part of a month is
    // accepted.
    if (filtro.dataDe.month() != filtro.dataAte.month() || filtro.dataDe.year() != filtro.dataAte.year())
        ug::MostraAviso(QStringLiteral("Período Inválido\rInforme mês e ano do mês de referência."), true);
}

void ExportarDadosGIA(const ContextoRelatorio& ctx, const FiltroLF& filtro, const QDate& hoje)
{
    // The dates may have changed since the search that checked them.
    ExigirMesReferenciaGIA(filtro);
    ug::Log(Marca, QStringLiteral("***INICIO"));
    const std::unique_ptr<db::Query> entradas =
        CarregaMvtoFiscal(ctx, filtro, FlagsLF{.bEntrada = true, .bAgruparCFOP = true});
    const std::unique_ptr<db::Query> saidas =
        CarregaMvtoFiscal(ctx, filtro, FlagsLF{.bSaida = true, .bAgruparCFOP = true});
    ug::Log(Marca, QStringLiteral("Soma Entradas"));
    const Currency c = somaICMS(*entradas);
    ug::Log(Marca, QStringLiteral("Soma Saídas"));
    const Currency d = somaICMS(*saidas);

    ug::dmGlobal->AbreEmpresa();
    RegistrosGIA gia(filtro.dataDe, filtro.dataAte, campoEmpresa("INSC_EST"));

    // Closed without an answer, the flag would be missing from ABCE.
    const QString resposta =
        ug::MostraPergunta(QStringLiteral("GIA para Retificação?"), {QStringLiteral("Sim"), QStringLiteral("Não")}, QString());
    if (resposta.isEmpty())
        throw Abort();
    // Only the first letter goes into the line, S or N; the check above also keeps at(0) from
    // reading an empty text.
    gia.abce(resposta.at(0), c, d);
    gia.obs();
    gia.xdc(campoEmpresa("CICCGC"), campoEmpresa("PAEMPRAZAO"), campoEmpresa("FONE"));

    ug::Log(Marca, QStringLiteral("Vai adicionar entrada no arquivo"));
    adicionarCFOPs(gia, QStringLiteral("X01"), *entradas);
    ug::Log(Marca, QStringLiteral("Vai Adicionar saídas no arquivo"));
    adicionarCFOPs(gia, QStringLiteral("X05"), *saidas);

    // Starts as an invalid date, which would print as empty text and shorten the X10 line; hence
    // the asking until there is an answer.
    QDate vencimento;
    ui::msg::askUntilAnswered([&] {
        return ug::SelecionaData(QStringLiteral("GIA - Anexo X"),
                                 QStringLiteral("Informe a Data de Vencimento do ICMS a Recolher."), vencimento);
    });
    // Exits minus entries, the same balance abce() works out. Exits of 1,000.00 against entries of
    // 1,200.00 give -200.00, written as -000000020000.
    gia.x10(vencimento, d - c);

    // A folder that cannot be made fails the write, which says so.
    const QString arquivo = ArquivoGIA(hoje);
    ug::CreatePath(QFileInfo(arquivo).path());
    ug::GravaTexto(gia.linhas().join(u'\n') + u'\n', arquivo);
    ug::MostraAviso(QStringLiteral("Arquivo de exportação gerado com sucesso: [%1].").arg(arquivo), false);
    ug::MostrarArquivo(arquivo);
    ug::Log(Marca, QStringLiteral("***FIM"));
}

}  // namespace ctb::fiscal_reports
