/* Kernel glue: the PCI id table, the driver and the module. */
#include <linux/module.h>
#include <linux/pci.h>

#include "pinbank.h"

/* Bridges the driver binds to. The probe tells the NM10 (0x27BC) apart from the rest by device id
   alone, so every other entry gets a 96-line chip and a 128-port region. The zero entry ends the
   table. */
static const struct pci_device_id pinbank_pci_tbl[] = {
	{ PCI_VDEVICE(INTEL, 0x27BC) },	/* NM10 */
	{ PCI_VDEVICE(INTEL, 0x1C44) },
	{ PCI_VDEVICE(INTEL, 0x1C46) },
	{ PCI_VDEVICE(INTEL, 0x1C47) },
	{ PCI_VDEVICE(INTEL, 0x1C49) },
	{ PCI_VDEVICE(INTEL, 0x1C4A) },
	{ PCI_VDEVICE(INTEL, 0x1C4B) },
	{ PCI_VDEVICE(INTEL, 0x1C4C) },
	{ PCI_VDEVICE(INTEL, 0x1C4D) },
	{ PCI_VDEVICE(INTEL, 0x1C4E) },
	{ PCI_VDEVICE(INTEL, 0x1C4F) },
	{ PCI_VDEVICE(INTEL, 0x1C50) },
	{ PCI_VDEVICE(INTEL, 0x1C52) },
	{ PCI_VDEVICE(INTEL, 0x1C54) },
	{ PCI_VDEVICE(INTEL, 0x1C56) },
	{ PCI_VDEVICE(INTEL, 0x1C5C) },
	{ PCI_VDEVICE(INTEL, 0x1E49) },
	{ PCI_VDEVICE(INTEL, 0x1E53) },
	{ PCI_VDEVICE(INTEL, 0x1E4A) },
	{ PCI_VDEVICE(INTEL, 0x1E5E) },
	{ PCI_VDEVICE(INTEL, 0x1E5D) },
	{ PCI_VDEVICE(INTEL, 0x1E59) },
	{ PCI_VDEVICE(INTEL, 0x1E57) },
	{ PCI_VDEVICE(INTEL, 0x1E42) },
	{ PCI_VDEVICE(INTEL, 0x1E5F) },
	{ PCI_VDEVICE(INTEL, 0x1E48) },
	{ PCI_VDEVICE(INTEL, 0x1E47) },
	{ PCI_VDEVICE(INTEL, 0x1E55) },
	{ PCI_VDEVICE(INTEL, 0x1E56) },
	{ PCI_VDEVICE(INTEL, 0x1E43) },
	{ PCI_VDEVICE(INTEL, 0x1E58) },
	{ PCI_VDEVICE(INTEL, 0x1E46) },
	{ PCI_VDEVICE(INTEL, 0x1E44) },
	{ 0, }
};
/* Exports the table so the module can be loaded automatically when one of these bridges is
   present. */
MODULE_DEVICE_TABLE(pci, pinbank_pci_tbl);

static int pinbank_pci_probe(struct pci_dev *pdev,
			     const struct pci_device_id *id)
{
	/* Only the device id is passed on, and it alone chooses between the 64-line and the 96-line
	   layout. */
	return pinbank_probe(pdev, id->device);
}

static void pinbank_pci_remove(struct pci_dev *pdev)
{
	pinbank_remove(pdev);
}

/* The PCI core calls probe for each matching bridge, and remove when that bridge is unbound or the
   driver is unregistered. */
static struct pci_driver pinbank_driver = {
	.name = PINBANK_NAME,
	.id_table = pinbank_pci_tbl,
	.probe = pinbank_pci_probe,
	.remove = pinbank_pci_remove,
};

static int __init pinbank_init(void)
{
	/* A nonzero result from registration is returned, so the module fails to load. */
	return pci_register_driver(&pinbank_driver);
}

static void __exit pinbank_exit(void)
{
	pci_unregister_driver(&pinbank_driver);
}

module_init(pinbank_init);
module_exit(pinbank_exit);

MODULE_DESCRIPTION("NM10 GPIO driver");
MODULE_LICENSE("GPL");
