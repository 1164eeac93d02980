#pragma once
// What the GNRE revenue window ("fmLFGNREReceitas") offers the revenue rules of
// the data module: while it is the active window, a change of a revenue's state or
// code and every scroll reload its lists of revenues, details and products.

namespace ctb::frame {

class IListagensGNRE {
public:
    virtual void CarregaListagens() = 0;

protected:
    ~IListagensGNRE() = default;
};

}  // namespace ctb::frame
