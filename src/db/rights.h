#pragma once
// The rights bits of LoginRights (db/myinifiles.h), named after the settings window's rights list.
#include <QtGlobal>

namespace rights {

inline constexpr quint32 kSetSystem = 0x80;          // "设置系统"
inline constexpr quint32 kStockIn = 0x100;           // "疫苗入库"
inline constexpr quint32 kStockOut = 0x200;          // "疫苗出库"
inline constexpr quint32 kPrintNotes = 0x400;        // "打印入出库单"
inline constexpr quint32 kOutRecord = 0x800;         // "疫苗出库记录表"
inline constexpr quint32 kVaccineRegister = 0x1000;  // "疫苗进出库登记表"
inline constexpr quint32 kSyringeRegister = 0x2000;  // "注射器进出库登记表"
inline constexpr quint32 kTypes = 0x4000;            // "疫苗种类管理"
inline constexpr quint32 kInEdit = 0x8000;           // "进货修改删除"
inline constexpr quint32 kOutEdit = 0x10000;         // "出货修改删除"

// The mask of the user who holds every right; it carries bits beyond the list.
inline constexpr quint32 kAll = 0x1ffffbf;

struct Named {
    const char16_t* label;
    quint32 value;
};
// The rights list of the settings window, in its order.
inline constexpr Named kList[] = {
    {u"设置系统", kSetSystem},         {u"疫苗入库", kStockIn},
    {u"疫苗出库", kStockOut},          {u"打印入出库单", kPrintNotes},
    {u"疫苗出库记录表", kOutRecord},   {u"疫苗进出库登记表", kVaccineRegister},
    {u"注射器进出库登记表", kSyringeRegister}, {u"疫苗种类管理", kTypes},
    {u"进货修改删除", kInEdit},        {u"出货修改删除", kOutEdit},
};

}  // namespace rights
