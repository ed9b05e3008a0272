/* Probe, remove and the GPIO chip operations. Everything here reaches the
 * kernel only through the calls declared by the headers pinbank.h pulls in,
 * so the same source builds into the module and into the user-space tests.
 */
#include "pinbank.h"

#ifdef __KERNEL__
#include <linux/io.h>
#include <linux/ioport.h>
#include <linux/printk.h>
#include <linux/slab.h>
#endif

#define PINBANK_CONFIG_IO_BASE 0x48
#define PINBANK_LINES_PER_BANK 32

struct pinbank_section {
	u8 use_select;
	u8 io_select;	/* a set bit makes the line an input */
	u8 level;
};

static const struct pinbank_section pinbank_sections[PINBANK_BANKS] = {
	{ 0x00, 0x04, 0x0C },
	{ 0x30, 0x34, 0x38 },
	{ 0x40, 0x44, 0x48 },
};

static struct pinbank *to_pinbank(struct gpio_chip *chip)
{
	return container_of(chip, struct pinbank, chip);
}

/* The line's bank and mask; false for a line the firmware did not give to
 * GPIO use or one past the last bank. */
static bool pinbank_line(struct pinbank *bank, unsigned int line,
			 const struct pinbank_section **section, u32 *mask)
{
	unsigned int index = line >> 5;

	if (index >= PINBANK_BANKS) {
		pr_err("%s: bad offset %d\n", PINBANK_NAME, (int)line);
		return false;
	}
	*section = &pinbank_sections[index];
	*mask = 1U << (line & (PINBANK_LINES_PER_BANK - 1));
	return (bank->use_select[index] & *mask) != 0;
}

static void pinbank_write_level(struct pinbank *bank,
				const struct pinbank_section *section,
				u32 mask, int value)
{
	u32 level = inl(bank->io_base + section->level);

	if (value)
		level |= mask;
	else
		level &= ~mask;
	outl(level, bank->io_base + section->level);
}

/* Makes the line an input, or an output driving `value`. */
static int pinbank_set_direction(struct gpio_chip *chip, unsigned int line,
				 bool output, int value)
{
	struct pinbank *bank = to_pinbank(chip);
	const struct pinbank_section *section;
	unsigned long flags;
	u32 select, mask;

	if (!pinbank_line(bank, line, &section, &mask))
		return -1;
	raw_spin_lock_irqsave(&bank->lock, flags);
	/* Level first: switching first would drive the old level briefly. */
	if (output)
		pinbank_write_level(bank, section, mask, value);
	select = inl(bank->io_base + section->io_select);
	outl(output ? select & ~mask : select | mask,
	     bank->io_base + section->io_select);
	raw_spin_unlock_irqrestore(&bank->lock, flags);
	return 0;
}

static int pinbank_direction_input(struct gpio_chip *chip, unsigned int line)
{
	return pinbank_set_direction(chip, line, false, 0);
}

static int pinbank_direction_output(struct gpio_chip *chip, unsigned int line,
				    int value)
{
	return pinbank_set_direction(chip, line, true, value);
}

static int pinbank_get(struct gpio_chip *chip, unsigned int line)
{
	struct pinbank *bank = to_pinbank(chip);
	const struct pinbank_section *section;
	u32 mask;

	if (!pinbank_line(bank, line, &section, &mask))
		return 0;
	/* 0 or 1: the raw bit 31 would read as a negative error. */
	return (inl(bank->io_base + section->level) & mask) != 0;
}

static void pinbank_set(struct gpio_chip *chip, unsigned int line, int value)
{
	struct pinbank *bank = to_pinbank(chip);
	const struct pinbank_section *section;
	unsigned long flags;
	u32 mask;

	if (!pinbank_line(bank, line, &section, &mask))
		return;
	raw_spin_lock_irqsave(&bank->lock, flags);
	if (!(inl(bank->io_base + section->io_select) & mask))
		pinbank_write_level(bank, section, mask, value);
	raw_spin_unlock_irqrestore(&bank->lock, flags);
}

int pinbank_probe(struct pci_dev *pdev, unsigned short device)
{
	struct pinbank *bank;
	u32 io_base, io_size, value = 0;
	int ngpio, status, err, i;

	err = pci_enable_device(pdev);
	pr_info("%s version %s.\n", PINBANK_NAME, PINBANK_VERSION);
	if (err)
		goto failed;

	status = pci_bus_read_config_dword(pdev->bus, pdev->devfn,
					   PINBANK_CONFIG_IO_BASE, &value);
	if (status || !(value & 1)) {
		dev_err(&pdev->dev, "failed retrieving IO base addr, got %d(0x%x)\n",
			status, value);
		/* A PCIBIOS code is positive: the PCI core wants an errno. */
		err = status ? pcibios_err_to_errno(status) : -ENODEV;
		goto disable;
	}
	io_base = value & ~1U;

	/* Bank 2's registers lie at 0x40-0x4B, past the first 64 ports. */
	ngpio = device == PINBANK_NM10_DEVICE ? 2 * PINBANK_LINES_PER_BANK
					      : 3 * PINBANK_LINES_PER_BANK;
	io_size = ngpio == 2 * PINBANK_LINES_PER_BANK ? 64 : 128;
	if (!request_region(io_base, io_size, PINBANK_NAME)) {
		dev_err(&pdev->dev, "error requesting REGION\n");
		err = -EBUSY;
		goto disable;
	}

	bank = kzalloc(sizeof(*bank), GFP_KERNEL);
	if (!bank) {
		dev_err(&pdev->dev, "can't allocate pinbank structure\n");
		err = -ENOMEM;
		goto release;
	}
	bank->chip.label = dev_name(&pdev->dev);
	bank->chip.parent = &pdev->dev;
	bank->chip.owner = THIS_MODULE;
	bank->chip.base = -1;
	bank->chip.ngpio = ngpio;
	bank->chip.direction_input = pinbank_direction_input;
	bank->chip.direction_output = pinbank_direction_output;
	bank->chip.get = pinbank_get;
	bank->chip.set = pinbank_set;
	bank->chip.can_sleep = false;
	bank->io_base = io_base;
	bank->io_size = io_size;
	raw_spin_lock_init(&bank->lock);
	dev_set_drvdata(&pdev->dev, bank);

	/* A 64-line chip has no bank 2: its lines stay unusable. */
	for (i = 0; i < ngpio / PINBANK_LINES_PER_BANK; i++)
		bank->use_select[i] = inl(io_base + pinbank_sections[i].use_select);

	err = gpiochip_add(&bank->chip);
	if (err) {
		dev_err(&pdev->dev, "%s gpiochip_add error %d\n", PINBANK_NAME, err);
		dev_set_drvdata(&pdev->dev, NULL);
		kfree(bank);
		goto release;
	}
	return 0;

release:
	release_region(io_base, io_size);
disable:
	pci_disable_device(pdev);
failed:
	pr_err("%s failed!\n", PINBANK_NAME);
	return err;
}

void pinbank_remove(struct pci_dev *pdev)
{
	struct pinbank *bank = dev_get_drvdata(&pdev->dev);
	int base = bank->chip.base;

	/* The chip goes first: its users may still touch the ports. */
	gpiochip_remove(&bank->chip);
	release_region(bank->io_base, bank->io_size);
	pci_disable_device(pdev);
	dev_set_drvdata(&pdev->dev, NULL);
	kfree(bank);
	pr_info("%s base %d removed\n", PINBANK_NAME, base);
}
