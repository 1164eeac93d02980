#pragma once
// The accounts a branch maps for a partner and an operation (ACXC94XP), the
// company-mode roles that turn that mapping on, and the copy of a chart of
// accounts into another company.

#include <QString>

namespace ug {

// Company settings "S"/"N" (default "N"), the split company mode:
// LF_CONTA_FILIAL: the fiscal-book import maps its accounts through the branch
// (LFMovVerificaContaContabilFilial) and takes lines without an account;
bool LFContaPorFilial();
// LF_COPIAR_PLANO: importing into another company offers to copy the chart first;
bool LFCopiarPlanoContas();
// LF_CONTA_MAPEAMENTO: in item-level mode the line's account is the operation's
// 'T' mapping for the branch (debit side for entries, credit side for exits).
bool LFContaPorMapeamento();

// For the branch: the partner's mapping ('E' for entry operations, with the
// supplier in FOCODIGO; else 'S', customer in CLCODIGO) replaces the partner's
// side (an exit's debit by its PCCODIGODEBITO, an entry's credit by its
// PCCODIGOCREDITO); the operation's 'T' mapping replaces the other side. Each
// only when the mapped account is above 0.
void LFMovVerificaContaContabilFilial(int& credito, int& debito, const QString& filial, const QString& parceiro,
                                      const QString& operacao);

// Copies into `destino` every account of `origem`'s chart whose code it lacks,
// all columns but the company; one unit on the shared transaction, not committed.
void ImportarPlanoContas(int origem, int destino);

}  // namespace ug
