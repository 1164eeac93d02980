/*
 * Builds two kinds of comparative statement, each setting an account's December figure beside that
 * of the December before: one over the balance sheet accounts, one over the result accounts. The
 * public functions pack their selection arguments and pass a target dataset to one of two shared
 * routines, gerarBalanco or gerarDRE. Both routines choose the companies, bring the stored
 * balances up to date, fetch the accounts and their parents, append one row per account, roll the
 * values up and only then apply the selection. The result statement builds its rows in
 * cdsBalancete first, so both of its variants replace what that dataset held.
 */
#include "uCTBRelatoriosNovosComparativos.h"

#include "Abort.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosContas.h"
#include "uCTBRelatoriosNovosDRE.h"
#include "uJanela.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTextos.h"
#include "uValores.h"

#include <QCoreApplication>

namespace ctb::reports {

using namespace ctb::db;

namespace {

// Pads with zeros to four digits: 2024 gives "2024" and 987 gives "0987".
QString anoTexto(int ano) { return QStringLiteral("%1").arg(ano, 4, 10, QLatin1Char('0')); }

// Together with ultimoDezembro this bounds a period of exactly one month, so a query over it finds
// December's stored row and no earlier one.
QDate primeiroDezembro(int ano) { return QDate(ano, 12, 1); }
QDate ultimoDezembro(int ano) { return QDate(ano, 12, 31); }

SelecaoRelatorio selecao(qint64 codResumidoIni, qint64 codResumidoFin, int nivel, const QString& ordenacaoIni,
                         const QString& ordenacaoFin, const QString& tipoCodigo, const QString& movimento,
                         const QString& tipoConta)
{
    // The fields are filled by position, and the order differs from that of the parameters: level
    // and code type come first. Several neighbours share a type, so two swapped values would still
    // compile and would filter by the wrong field.
    return {nivel, tipoCodigo, codResumidoIni, codResumidoFin, ordenacaoIni, ordenacaoFin, movimento, tipoConta};
}

// The progress window over the accounts, and the interface kept alive between them.
class Progresso {
public:
    // The account count sets the length of the progress run, so avancar must be called once per
    // account, analytic or not. The caption names December of the selected year only, although the
    // loop reads the year before as well.
    Progresso(std::size_t contas, const QString& ano)
    {
        ug::PreparaSplashForm(int(contas),
                              QStringLiteral("Aguarde. Consultando Dados do Relatório (") + ug::RetornaMesExtenso(12) +
                                  u'/' + ano + QStringLiteral(").. "),
                              QStringLiteral("Mostrar"));
    }
    // Hiding the window in the destructor closes it on an exception or abort too, so callers only
    // have to keep the object in a block around the loop.
    ~Progresso() { ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar")); }
    void avancar()
    {
        // Pending interface events are handled here, in the middle of the loop, so other interface
        // code can run between two accounts.
        QCoreApplication::processEvents();
        ug::PreparaSplashForm(0, QString(), QStringLiteral("Incrementar"));
    }
};

// An account's December closing balance, 0 without a stored row.
Currency saldoDezembro(const SelecaoEmpresas& empresas, const ContaConsulta& conta, int ano)
{
    const auto saldos = quSaldos(empresas, conta.empresa, conta.codigo, primeiroDezembro(ano), ultimoDezembro(ano));
    // The rows come oldest first and the period is a single month, so the last row is December's.
    // An account with no movement row for that month counts as zero rather than stopping the
    // statement.
    return saldos.empty() ? Currency() : saldos.back().atual;
}

// Fills cds with the balance sheet accounts of two Decembers. The caller chooses the dataset, and
// metodo serves only to mark the log lines.
void gerarBalanco(ClientDataSet& cds, const QString& metodo, const OpcoesComparativos& opcoes, int empresa,
                  const QString& listaEmpresas, const QString& tipoRelatorio, const SelecaoRelatorio& sel)
{
    const QString marca = QStringLiteral("[TfmCTBRelatoriosNovos.%1]").arg(metodo);
    ug::Log(marca, QStringLiteral("***INICIO"));
    try {
        // Being local to the try block, this guard is released before a catch handler runs, so the
        // error message appears after the controls are back.
        db::ControlsDisabled semControles(cds);
        LimparClientDataSet(cds);
        SelecaoEmpresas empresas = SelecionarEmpresas(empresa, listaEmpresas, opcoes.ckEmiteConsolidados);
        // SelecionarEmpresas takes no currency, so the chosen one is set afterwards. It has to be
        // in place before SaldosEmDia and the balance queries, which receive this same selection.
        empresas.moeda = opcoes.moeda;
        // The year comes from the options, not from the exercise text that the public functions
        // receive.
        const int ano = opcoes.rxspExercicio;
        // One call covers both years, since balances are brought up to date through the given
        // month: for 2024, up to December 2024, which includes December 2023.
        SaldosEmDia(empresas, QDate(ano, 12, 1));
        MascararOrdenacoes(cds);
        const std::vector<ContaConsulta> contas = ContasDemonstracao(empresas, ClassesContas::Patrimoniais, false);
        // The result runs parallel to contas: pais[i] is the parent of contas[i]. Neither list may
        // be reordered or filtered alone before the loop ends.
        const std::vector<qint64> pais = RetornaSuperioresContas(contas, empresas, empresa);
        {
            Progresso progresso(contas.size(), anoTexto(ano));
            for (std::size_t i = 0; i < contas.size(); ++i) {
                const ContaConsulta& c = contas[i];
                ValoresConta v;
                // Only analytic accounts have stored rows; the others are sums.
                if (c.tipo == u"A") {
                    // Each analytic account costs two balance queries, one per year: 300 such
                    // accounts mean 600 calls to quSaldos.
                    v.atual = saldoDezembro(empresas, c, ano);
                    v.anterior = saldoDezembro(empresas, c, ano - 1);
                }
                AcrescentarLinhaConta(cds, c, pais[i], v);
                progresso.avancar();
            }
        }
        // The roll-up gives the synthetic accounts their sums, so it needs all rows appended, and
        // it precedes the filter so that totals are worked out over the full set of accounts.
        if (!cds.isEmpty())
            CalcularSaldosContas(cds, 12, ano);
        AplicarFiltrosRelatorios(tipoRelatorio, cds, sel);
        cds.first();
    } catch (const Abort&) {
        // Caught ahead of the general handler so that an abort, such as one raised by an invalid
        // company list, reaches the caller without the error message shown below.
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = ug::TratarExcecao(e);
        ug::Log(marca, QStringLiteral(" EXCEPTION --> ") + mensagem);
        ug::Log(marca, QStringLiteral("***FIM"));
        ug::MostraErro(QStringLiteral("Erro: ") + mensagem);
    }
    ug::Log(marca, QStringLiteral("***FIM"));
}

// A result account's figure of one year: the December closing balance, or, once
// that December was closed, what the closing entries took away.
Currency resultadoAno(const SelecaoEmpresas& empresas, const ContaConsulta& conta, const std::set<int>& encerradas,
                      const std::map<std::pair<int, qint64>, SomaEncerramento>& encerramento, int ano)
{
    // Closing is decided per company, so in a list of companies one may take its figure from the
    // closing entries while another still uses its stored balance.
    if (encerradas.count(conta.empresa)) {
        const auto soma = encerramento.find({conta.empresa, conta.codigo});
        // A closed company's account without an entry in the map goes through the same calculation
        // with a default sum; its stored balance is not used in its place.
        return ValoresEncerramento(soma == encerramento.end() ? SomaEncerramento() : soma->second).atual;
    }
    return ug::Trunc2Casas(saldoDezembro(empresas, conta, ano));
}

// Builds the result accounts in cdsBalancete, then copies them into dre, the dataset that the two
// public variants choose differently.
void gerarDRE(DadosRelatorio& dados, ClientDataSet& dre, const OpcoesComparativos& opcoes, int empresa,
              const QString& listaEmpresas, const QString& exercicio, const QString& tipoRelatorio,
              const SelecaoRelatorio& sel, bool comporLetras)
{
    ClientDataSet& cds = dados.cdsBalancete;
    try {
        LimparClientDataSet(cds);
        SelecaoEmpresas empresas = SelecionarEmpresas(empresa, listaEmpresas, opcoes.ckEmiteConsolidados);
        empresas.moeda = opcoes.moeda;
        bool ok = false;
        const int ano = exercicio.trimmed().toInt(&ok);
        // Surrounding spaces are accepted, so " 2024 " is read as 2024, while an empty text or
        // "2024a" ends here. The exception is caught below and shown as a message; by then
        // cdsBalancete has already been emptied.
        if (!ok)
            throw std::invalid_argument(QStringLiteral("Exercício inválido: \"%1\".").arg(exercicio).toStdString());
        const QString ano4 = anoTexto(ano);
        SaldosEmDia(empresas, QDate(ano, 12, 1));
        MascararOrdenacoes(cds);
        const std::vector<ContaConsulta> contas = ContasDemonstracao(empresas, ClassesContas::Resultado, false);
        const std::vector<qint64> pais = RetornaSuperioresContas(contas, empresas, empresa);

        // Each year's December tells for itself whether it was closed.
        struct Ano {
            int ano;
            std::set<int> encerradas;
            std::map<std::pair<int, qint64>, SomaEncerramento> encerramento;
        };
        // The previous year comes first: for 2024 the entries are 2023 and 2024. The loop below
        // relies on this order, taking anterior from index 0 and atual from index 1.
        Ano anos[2] = {{ano - 1, {}, {}}, {ano, {}, {}}};
        // The reference matters: iterating over copies would leave both entries of the array
        // without their closing data.
        for (Ano& a : anos) {
            a.encerradas = EmpresasComEncerramento(empresas, primeiroDezembro(a.ano), ultimoDezembro(a.ano));
            // The closing sums are fetched only if some company closed that December. Otherwise
            // the map stays empty, and resultadoAno does not consult it because no company is in
            // encerradas.
            if (!a.encerradas.empty())
                a.encerramento = quSldAnterior(empresas, primeiroDezembro(a.ano), ultimoDezembro(a.ano));
        }

        {
            db::ControlsDisabled semControles(cds);
            {
                Progresso progresso(contas.size(), ano4);
                for (std::size_t i = 0; i < contas.size(); ++i) {
                    const ContaConsulta& c = contas[i];
                    ValoresConta v;
                    if (c.tipo == u"A") {
                        // Each year is judged by its own closing data, so a closed 2023 can stand
                        // beside a 2024 that is still open, the first from closing entries and the
                        // second from the stored balance.
                        v.anterior = resultadoAno(empresas, c, anos[0].encerradas, anos[0].encerramento, anos[0].ano);
                        v.atual = resultadoAno(empresas, c, anos[1].encerradas, anos[1].encerramento, anos[1].ano);
                    }
                    AcrescentarLinhaConta(cds, c, pais[i], v, 12, ano4);
                    progresso.avancar();
                }
            }
            if (!cds.isEmpty())
                CalcularSaldosContas(cds, 12, ano);
        }

        LimparClientDataSet(dre);
        // The copy needs the rolled-up totals and is taken before the selection is applied to cds,
        // so dre starts from the complete result accounts.
        CopiarContasResultado(cds, dre, opcoes, false, false);
        FiltrarImpressaoDRE(dre, opcoes.ckComOrdeDRE);
        AplicarFiltrosRelatorios(tipoRelatorio, cds, sel);
        cds.first();
        if (comporLetras && !dre.isEmpty()) {
            // The letters are composed before dre gets the selection, so they are worked out on
            // the rows that FiltrarImpressaoDRE left. Without letters, dre does not go through the
            // selection here.
            ComporLetrasDRE(dre, RegraLetras::Comparativo);
            AplicarFiltrosRelatorios(tipoRelatorio, dre, sel);
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        ug::MostraErro(QStringLiteral("Erro: ") + ug::TratarExcecao(e));
    }
}

}  // namespace

// The month, the number of months and the exercise text have no effect here: the statement
// compares Decembers, and the year comes from opcoes.rxspExercicio.
void GerarBalancoComparativo(DadosRelatorio& dados, const OpcoesComparativos& opcoes, int empresa,
                             [[maybe_unused]] int mes, [[maybe_unused]] int meses, const QString& listaEmpresas,
                             [[maybe_unused]] const QString& exercicio, const QString& tipoRelatorio,
                             qint64 codResumidoIni, qint64 codResumidoFin, int nivel, const QString& ordenacaoIni,
                             const QString& ordenacaoFin, const QString& tipoCodigo, const QString& movimento,
                             const QString& tipoConta)
{
    gerarBalanco(dados.cdsBalanco, QStringLiteral("GerarBalancoComparativo"), opcoes, empresa, listaEmpresas,
                 tipoRelatorio,
                 selecao(codResumidoIni, codResumidoFin, nivel, ordenacaoIni, ordenacaoFin, tipoCodigo, movimento,
                         tipoConta));
}

// Differs from GerarBalancoComparativo only in its target dataset and log marker, so a change in
// gerarBalanco affects both statements.
void GerarBalancoComparativoITG1000(DadosRelatorio& dados, const OpcoesComparativos& opcoes, int empresa,
                                    [[maybe_unused]] int mes, [[maybe_unused]] int meses,
                                    const QString& listaEmpresas, [[maybe_unused]] const QString& exercicio,
                                    const QString& tipoRelatorio, qint64 codResumidoIni, qint64 codResumidoFin,
                                    int nivel, const QString& ordenacaoIni, const QString& ordenacaoFin,
                                    const QString& tipoCodigo, const QString& movimento, const QString& tipoConta)
{
    gerarBalanco(dados.cdsBalancoComparativo, QStringLiteral("GerarBalancoComparativoITG1000"), opcoes, empresa,
                 listaEmpresas, tipoRelatorio,
                 selecao(codResumidoIni, codResumidoFin, nivel, ordenacaoIni, ordenacaoFin, tipoCodigo, movimento,
                         tipoConta));
}

// Unlike the balance sheet functions, this one takes its year from the exercicio text; the month
// arguments are ignored.
void GerarDREComparativo(DadosRelatorio& dados, const OpcoesComparativos& opcoes, int empresa,
                         [[maybe_unused]] int mes, [[maybe_unused]] int meses, const QString& listaEmpresas,
                         const QString& exercicio, const QString& tipoRelatorio, qint64 codResumidoIni,
                         qint64 codResumidoFin, int nivel, const QString& ordenacaoIni, const QString& ordenacaoFin,
                         const QString& tipoCodigo, const QString& movimento, const QString& tipoConta,
                         bool comporLetras)
{
    gerarDRE(dados, dados.cdsDRE, opcoes, empresa, listaEmpresas, exercicio, tipoRelatorio,
             selecao(codResumidoIni, codResumidoFin, nivel, ordenacaoIni, ordenacaoFin, tipoCodigo, movimento,
                     tipoConta),
             comporLetras);
}

// Writes its result to cdsDREComparativo and leaves cdsDRE alone, but still rebuilds cdsBalancete,
// as GerarDREComparativo does.
void GerarDREComparativoITG1000(DadosRelatorio& dados, const OpcoesComparativos& opcoes, int empresa,
                                [[maybe_unused]] int mes, [[maybe_unused]] int meses, const QString& listaEmpresas,
                                const QString& exercicio, const QString& tipoRelatorio, qint64 codResumidoIni,
                                qint64 codResumidoFin, int nivel, const QString& ordenacaoIni,
                                const QString& ordenacaoFin, const QString& tipoCodigo, const QString& movimento,
                                const QString& tipoConta, bool comporLetras)
{
    gerarDRE(dados, dados.cdsDREComparativo, opcoes, empresa, listaEmpresas, exercicio, tipoRelatorio,
             selecao(codResumidoIni, codResumidoFin, nivel, ordenacaoIni, ordenacaoFin, tipoCodigo, movimento,
                     tipoConta),
             comporLetras);
}

}  // namespace ctb::reports
