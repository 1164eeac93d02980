#pragma once
// The trial balance's data with a closed result in December 2023 (sales of 500
// on 3101 and costs of 120 on 3102, both closed on 31/12) and lettered totals:
// 3101 is letter A, 3102 letter B; "39" adds A and B as letter X, "3901" takes X.
// 3101 composes nothing (no letters) and 3102 lists none ("- - - - - - - - -").

#include "BalanceteFixture.h"

class DREFixture : public BalanceteFixture {
protected:
    void SetUp() override
    {
        BalanceteFixture::SetUp();
        if (IsSkipped())
            return;
        partida(1, 3, 10, QDate(2023, 12, 10), "500");
        partida(1, 11, 3, QDate(2023, 12, 12), "120");
        partida(1, 10, 7, QDate(2023, 12, 31), "500", 0, "E");
        partida(1, 7, 11, QDate(2023, 12, 31), "120", 0, "E");
        reconstruir(1);
        for (int empresa : {1, 3}) {
            conta(empresa, 12, "39", "S", "2", "RESULTADO BRUTO", "05", "A B", "X");
            conta(empresa, 13, "3901", "A", "3", "RESULTADO LÍQUIDO", "06", "X", "");
            dm->Database1.execute("update ACBC15PC set PCLETRACONTA = 'A', PCLETRA = '' where PCCODIGO = 10");
            dm->Database1.execute(
                "update ACBC15PC set PCLETRACONTA = 'B', PCLETRA = '- - - - - - - - -' where PCCODIGO = 11");
        }
    }

    void conta(int empresa, int codigo, const char* ordenacao, const char* tipo, const char* nivel,
               const char* descricao, const char* ordenacaoDRE, const char* letra, const char* letraConta)
    {
        dm->Database1.execute(
            "insert into ACBC15PC (PACODIGO, PCCODIGO, PCORDENACAO, PCTIPO, PCNIVEL, PCDESCRICAO, PCORDENACAODRE, "
            "PCLETRA, PCLETRACONTA, PCDISPONIVELDFC) values (:e, :c, :o, :t, :n, :d, :r, :l, :lc, 'N')",
            {{"e", empresa},
             {"c", codigo},
             {"o", ordenacao},
             {"t", tipo},
             {"n", nivel},
             {"d", QString::fromUtf8(descricao)},
             {"r", ordenacaoDRE},
             {"l", letra},
             {"lc", letraConta}});
    }

    // "company/code: previous debits credits current" of the rows the dataset
    // shows, in its order.
    static QStringList linhas(ClientDataSet& d)
    {
        QStringList out;
        for (d.first(); !d.eof(); d.next()) {
            QString s = d.fieldByName("PACODIGO").asString() + "/" + d.fieldByName("PCCODIGO").asString() + ":";
            for (const char* f : {"SLD_ANTERIOR", "MVTO_DEBITO", "MVTO_CREDITO", "SLD_ATUAL"})
                if (d.findField(f))
                    s += " " + T(d.fieldByName(f).asCurrency());
            out << s;
        }
        return out;
    }
};
