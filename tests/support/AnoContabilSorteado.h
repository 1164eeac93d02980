#pragma once
// Ledger years drawn from a seed, on the sample company: the entries of 2023
// posted through the journal's entry routine, the correlated-entries window, the
// text import and the Domínio import, with cost centres set or blank, amounts
// on an account kept in a second currency; after August a month is locked and
// the chart changes as its window allows (an order moved, a code changed, an
// account added under a group); then September to December; and December's
// result balances transferred at the year end.
//
// The draw (`SortearAnoContabil`) is a plain description, the same for a seed on
// every machine; `GravadorAnoContabil` writes it as users do, through the
// windows and routines.

#include "Currency.h"
#include "UiDriver.h"
#include "Udatamod.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace ctb::test {

enum class ViaLancamento { Diario, Correlacionados, Texto, TextoPares, Dominio };

// One leg: its account, debit or credit, cost centre (0: none).
struct PernaSorteada {
    int conta = 0;
    Currency debito, credito;
    int centro = 0;
};

// Legs that balance, posted together on one day into one lot.
struct LancamentoSorteado {
    ViaLancamento via = ViaLancamento::Diario;
    QDate data;
    int lote = 0;
    QString historico;
    std::vector<PernaSorteada> pernas;
    QString descricao() const;
};

enum class MudancaPlano { OrdemMovida, CodigoTrocado, ContaAcrescentada };
struct MudancaSorteada {
    MudancaPlano tipo = MudancaPlano::OrdemMovida;
    int conta = 0;          // the account changed, or the new account's code
    int novoCodigo = 0;     // a code change's new code
    QString ordenacao;      // the order moved to, or the new account's
    bool outroRamo = false; // an order moved under another group
    QString descricao() const;
};

struct AnoContabilSorteado {
    std::uint64_t semente = 0;
    static constexpr int Ano = 2023;
    static constexpr int MesDasMudancas = 8;  // the chart changes after this month's entries
    static constexpr int LoteTransferencia = 900;
    std::vector<LancamentoSorteado> lancamentos;  // in date order
    int mesBloqueado = 0;                          // locked for the ledger after the month of the changes
    std::vector<MudancaSorteada> mudancas;

    QString descricao() const;
};

AnoContabilSorteado SortearAnoContabil(std::uint64_t semente);

// The analytic accounts the draws post to, as the sample chart holds them; the
// cost centre is required on those that `ExigeCentro`.
const std::vector<int>& ContasSorteaveis();
bool ExigeCentro(int conta);
// The account kept in the second currency ("02"), with a rate for each month.
inline constexpr int ContaOutraMoeda = 6;

// Writes a drawn year into the database `dm` holds, company 1 active. Messages
// the routines show are collected (`mensagens`); what a window or routine
// refused is named in `recusas`.
class GravadorAnoContabil {
public:
    GravadorAnoContabil(ug::TdmGlobal& dm, UiDriver& driver, QString pasta)
        : m_dm(dm), m_driver(driver), m_pasta(std::move(pasta))
    {
    }

    // The registers the draws use: the second currency and its rates, the
    // accounts' export codes and cost centres' for the Domínio files, the
    // processing date at the start of the year.
    void registros();
    // Every entry up to the month of the changes, the lock, the changes, the rest
    // of the year and the year end's transfer.
    void gravar(const AnoContabilSorteado& ano);
    void lancar(const LancamentoSorteado& l);
    void mudar(const MudancaSorteada& m);
    void bloquear(int mes);
    void transferir(int mes);

    QStringList mensagens;
    QStringList recusas;
    // The chart's changes its window refused, each with what it said.
    QStringList mudancasRecusadas;

private:
    void diario(const LancamentoSorteado& l);
    void correlacionados(const LancamentoSorteado& l);
    void texto(const LancamentoSorteado& l, bool pares);
    void dominio(const LancamentoSorteado& l);
    // A code the chart changes leaves the later draws on: a renamed account's new one.
    int conta(int codigo) const;

    ug::TdmGlobal& m_dm;
    UiDriver& m_driver;
    QString m_pasta;
    std::vector<std::pair<int, int>> m_renomeadas;
    int m_arquivos = 0;
};

}  // namespace ctb::test
